#pragma once

#include "kit/ploi/HashHelpers.h"
#include "kit/ploi/SiteStatus.h"

#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace vantry {

/// One Ploi site.
struct Site
{
    qint64 id = 0;
    qint64 serverID = 0;
    QString domain;
    SiteStatus status;
    std::optional<QDateTime> lastDeployAt;
    bool hasRepository = false;
    std::optional<QString> projectType;
    std::optional<QString> phpVersion;
    bool quickDeploy = false;

    /// Lenient: only "id", "server_id" and "domain" are required.
    static std::optional<Site> decode(const QJsonValue &json);

    /// A repository, not WordPress, and not already deploying.
    bool canDeploy() const;
    Site withDeployState(const SiteStatus &newStatus, const std::optional<QDateTime> &deployAt) const;

    bool operator==(const Site &) const = default;
};

size_t qHash(const Site &site, size_t seed = 0);

} // namespace vantry
