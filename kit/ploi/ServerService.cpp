/*
 * Maps each restartable service to its API raw value, display titles, restart warning and the API
 * path that restarts or reloads it. fromRaw finds a case by comparing against rawValue, so the raw
 * names live in one switch.
 */
#include "kit/ploi/ServerService.h"

namespace vantry {

std::optional<ServerService> ServerService::fromRaw(const QString &raw)
{
    for (Case c : {nginx, mysql, mariadb, postgresql}) {
        if (ServerService(c).rawValue() == raw)
            return ServerService(c);
    }
    return std::nullopt;
}

QString ServerService::rawValue() const
{
    switch (m_case) {
    case nginx: return QStringLiteral("nginx");
    case mysql: return QStringLiteral("mysql");
    case mariadb: return QStringLiteral("mariadb");
    case postgresql: return QStringLiteral("postgresql");
    }
    // Reached only if m_case holds a value outside the enum; the text is then empty.
    return {};
}

QString ServerService::title() const
{
    switch (m_case) {
    case nginx: return QStringLiteral("Nginx");
    case mysql: return QStringLiteral("MySQL");
    case mariadb: return QStringLiteral("MariaDB");
    case postgresql: return QStringLiteral("PostgreSQL");
    }
    return {};
}

QString ServerService::actionTitle() const
{
    // PostgreSQL is reloaded rather than restarted, in step with its warning and request path; the
    // title ends with an ellipsis.
    const QString verb = m_case == postgresql ? QStringLiteral("Reload") : QStringLiteral("Restart");
    return verb + u' ' + title() + QChar(0x2026);
}

QString ServerService::restartWarning() const
{
    switch (m_case) {
    case nginx: return QStringLiteral("Sites on this server do not answer for a moment while Nginx restarts.");
    case mysql:
    case mariadb: return QStringLiteral("Open database connections are dropped while ") + title() + QStringLiteral(" restarts.");
    case postgresql:
        return QStringLiteral(
            "PostgreSQL rereads its configuration and keeps open connections. Ploi cannot restart PostgreSQL itself.");
    }
    return {};
}

QString ServerService::requestPath(qint64 serverID) const
{
    // All database services share one reload route; e.g. mysql on server 7 gives
    // "servers/7/services/database/reload", while Nginx gives ".../nginx/restart".
    const QString action = m_case == nginx ? QStringLiteral("nginx/restart") : QStringLiteral("database/reload");
    return QStringLiteral("servers/") + QString::number(serverID) + QStringLiteral("/services/") + action;
}

} // namespace vantry
