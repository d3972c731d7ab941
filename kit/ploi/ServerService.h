#pragma once

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace vantry {

/// A service of a server that the user can restart (or, for PostgreSQL, reload).
class ServerService
{
public:
    enum Case { nginx, mysql, mariadb, postgresql };

    constexpr ServerService(Case c) : m_case(c) {}
    /// Exact, case-sensitive match of the raw value.
    static std::optional<ServerService> fromRaw(const QString &raw);

    Case kind() const { return m_case; }
    QString rawValue() const;
    QString title() const;
    /// "Restart Nginx…", "Reload PostgreSQL…".
    QString actionTitle() const;
    QString restartWarning() const;
    /// The API path that restarts or reloads this service on a server.
    QString requestPath(qint64 serverID) const;

    bool operator==(const ServerService &) const = default;

private:
    Case m_case;
};

inline size_t qHash(const ServerService &s, size_t seed = 0)
{
    return qHash(s.rawValue(), seed);
}

} // namespace vantry
