#pragma once

#include "kit/ploi/DeploymentStatus.h"
#include "kit/ploi/HashHelpers.h"

#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace vantry {

/// One deploy of a site.
struct Deployment
{
    QString id;
    DeploymentStatus status;
    std::optional<QString> commitHash;
    std::optional<QString> commitMessage;
    std::optional<QString> source;
    std::optional<QDateTime> createdAt;

    /// Lenient: only "id" (a string, or an integer written in decimal) is required.
    static std::optional<Deployment> decode(const QJsonValue &json);

    /// The commit message's first non-empty line, trimmed; none when that line is blank.
    std::optional<QString> subject() const;
    /// The first 7 characters of the commit hash.
    std::optional<QString> shortHash() const;
    /// Subject and short hash joined by " · ".
    std::optional<QString> summary() const;

    bool operator==(const Deployment &) const = default;
};

size_t qHash(const Deployment &deployment, size_t seed = 0);

/// Ploi's answer to a deploy request.
struct DeployStart
{
    QString message;
    std::optional<QString> deploymentID;

    bool operator==(const DeployStart &) const = default;
};

} // namespace vantry
