#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <optional>

// Small strict answer records: a key may be missing or null, but a present value of another type fails the record.
namespace vantry {

/// Strict about "message" only: "deployment_id" is read like a deployment's id (text or integer), else none.
struct DeployResponse
{
    std::optional<QString> message;
    std::optional<QString> deploymentID;

    static std::optional<DeployResponse> decode(const QByteArray &body);
};

struct MessageResponse
{
    std::optional<QString> message;
    std::optional<QString> error;

    static std::optional<MessageResponse> decode(const QByteArray &body);
};

struct LogResponse
{
    std::optional<QString> content;

    static std::optional<LogResponse> decode(const QJsonValue &json);
};

} // namespace vantry
