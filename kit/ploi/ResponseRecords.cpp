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
    if (!message)
        return std::nullopt;
    // Ploi may send the id as a number or as text; an id of any other kind is no id, and the message still counts.
    return DeployResponse{*message, json::idText(object->value(u"deployment_id"))};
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
