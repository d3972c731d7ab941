#pragma once

#include "kit/ploi/Health.h"

#include <QHashFunctions>
#include <QString>

namespace vantry {

/// A server's state as Ploi reports it; texts outside the known ones are kept as received.
class ServerStatus
{
public:
    enum Case { created, creatingFailed, building, buildingFailed, active, unreachable, destroying, refreshing,
                rebooting, unknown };

    ServerStatus(Case c = unknown) : m_case(c) {}
    static ServerStatus unknownText(const QString &text) { return ServerStatus(unknown, text); }
    static ServerStatus parse(const QString &text);

    Case kind() const { return m_case; }
    /// The text as received, for the unknown case; empty otherwise.
    const QString &text() const { return m_text; }
    QString title() const;
    Health health() const;

    bool operator==(const ServerStatus &) const = default;

private:
    ServerStatus(Case c, const QString &text) : m_case(c), m_text(text) {}
    Case m_case;
    QString m_text;
};

inline size_t qHash(const ServerStatus &s, size_t seed = 0)
{
    return qHashMulti(seed, int(s.kind()), s.text());
}

} // namespace vantry
