#pragma once

#include "kit/ploi/HashHelpers.h"
#include "kit/ploi/SSHTarget.h"
#include "kit/ploi/ServerService.h"
#include "kit/ploi/ServerStatus.h"

#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace vantry {

/// One Ploi server.
struct Server
{
    qint64 id = 0;
    QString name;
    std::optional<QString> ipAddress;
    ServerStatus status;
    std::optional<qint64> sitesCount;
    QMap<QString, QString> phpFullVersions; ///< short PHP version ("8.3") to full version
    qint64 sshPort = 22;
    QList<ServerService> services;

    /// Lenient: only "id" and "name" are required; every other key falls back to its default.
    static std::optional<Server> decode(const QJsonValue &json);
    /// The services Ploi can restart, from the server's "type" and "database_type".
    static QList<ServerService> servicesFromType(const std::optional<QString> &type,
                                                 const std::optional<QString> &databaseType);
    /// The full PHP version for a short one, or the short one when Ploi did not name it.
    QString fullPHPVersion(const QString &shortVersion) const;
    /// ploi@ipAddress on the SSH port; none without an address (an empty one still gives a target).
    std::optional<SSHTarget> sshTarget() const;

    bool operator==(const Server &) const = default;
};

size_t qHash(const Server &server, size_t seed = 0);

} // namespace vantry
