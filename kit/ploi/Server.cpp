/*
 * Decodes a Ploi server record from JSON into a Server, derives its restartable services from its
 * type and database type, and hashes every field so that equal servers hash equally. Decoding
 * needs only the id and the name; other keys fall back to defaults.
 */
#include "kit/ploi/Server.h"

#include "kit/ploi/JsonRead.h"

#include <QJsonObject>

namespace vantry {

namespace {

QMap<QString, QString> phpVersions(const QJsonValue &value)
{
    QMap<QString, QString> map;
    // A missing or non-object value gives an empty map.
    if (!value.isObject())
        return map;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // One non-string version discards the whole map, not just that entry, so a partly wrong
        // map is never kept.
        if (!it.value().isString())
            return {};
        map.insert(it.key(), it.value().toString());
    }
    return map;
}

} // namespace

std::optional<Server> Server::decode(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject o = json.toObject();
    const auto id = json::integer(o.value(u"id"));
    const auto name = json::string(o.value(u"name"));
    if (!id || !name)
        return std::nullopt;
    return Server{
        .id = *id,
        .name = *name,
        .ipAddress = json::string(o.value(u"ip_address")),
        .status = ServerStatus::parse(json::string(o.value(u"status")).value_or(QString())),
        .sitesCount = json::integer(o.value(u"sites_count")),
        .phpFullVersions = phpVersions(o.value(u"php_full_versions")),
        .sshPort = json::integer(o.value(u"ssh_port")).value_or(22),
        .services = servicesFromType(json::string(o.value(u"type")), json::string(o.value(u"database_type"))),
    };
}

QList<ServerService> Server::servicesFromType(const std::optional<QString> &type,
                                              const std::optional<QString> &databaseType)
{
    QList<ServerService> services;
    // A missing type counts as a plain server, so it still gets Nginx; any type other than server
    // or load-balancer gets no Nginx.
    const QString kind = type.value_or(QStringLiteral("server"));
    if (kind == u"server" || kind == u"load-balancer")
        services.append(ServerService::nginx);
    const QString database = databaseType.value_or(QString()).toLower();
    // Matched by prefix of the lowercased database type, and the first match wins; e.g. "MySQL8"
    // becomes "mysql8", which starts with "mysql" and gives mysql. A missing database type is
    // empty and matches none.
    for (auto c : {ServerService::mysql, ServerService::mariadb, ServerService::postgresql}) {
        if (database.startsWith(ServerService(c).rawValue())) {
            services.append(c);
            break;
        }
    }
    return services;
}

QString Server::fullPHPVersion(const QString &shortVersion) const
{
    return phpFullVersions.value(shortVersion, shortVersion);
}

size_t qHash(const Server &s, size_t seed)
{
    seed = qHashMulti(seed, s.id, s.name, optionalHash(s.ipAddress), s.status, optionalHash(s.sitesCount));
    seed = qHashRange(s.phpFullVersions.keyBegin(), s.phpFullVersions.keyEnd(), seed);
    for (const QString &full : s.phpFullVersions)
        seed = qHashMulti(seed, full);
    seed = qHashMulti(seed, s.sshPort);
    return qHashRange(s.services.begin(), s.services.end(), seed);
}

} // namespace vantry
