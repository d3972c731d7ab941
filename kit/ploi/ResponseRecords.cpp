#include "kit/ploi/ResponseRecords.h"

#include "kit/ploi/JsonRead.h"

#include <QJsonObject>

namespace vantry {

std::optional<DeployResponse> DeployResponse::decode(const QByteArray &body)
{
    const auto object = json::object(body);
    if (!object)
        return std::nullopt;
    const auto message = json::strictString(object->value(u"message"));
    const auto deploymentID = json::strictString(object->value(u"deployment_id"));
    if (!message || !deploymentID)
        return std::nullopt;
    return DeployResponse{*message, *deploymentID};
}

std::optional<MessageResponse> MessageResponse::decode(const QByteArray &body)
{
    const auto object = json::object(body);
    if (!object)
        return std::nullopt;
    const auto message = json::strictString(object->value(u"message"));
    const auto error = json::strictString(object->value(u"error"));
    if (!message || !error)
        return std::nullopt;
    return MessageResponse{*message, *error};
}

std::optional<LogResponse> LogResponse::decode(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    const auto content = json::strictString(json.toObject().value(u"content"));
    if (!content)
        return std::nullopt;
    return LogResponse{*content};
}

} // namespace vantry
