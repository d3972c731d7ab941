#pragma once

#include "kit/ploi/Server.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>

#include <optional>

namespace vantry {

/// One report of the reachability watch: a server went down (listed unreachable twice in a row) or came back.
struct ServerReachabilityChange
{
    Server server; ///< the server as listed in the update that made the change
    bool isReachable = false;
    std::optional<QDateTime> unreachableSince;
    /// Seconds from `unreachableSince` to the update that saw the server active again; none when going down.
    std::optional<double> downtime;

    bool operator==(const ServerReachabilityChange &) const = default;
};

/// One account's reachability bookkeeping. Pure: the caller passes the time of each listing.
class ServerWatch
{
public:
    /// Takes one fresh listing of the account's servers; returns the changes it caused, in listing order.
    QList<ServerReachabilityChange> update(const QList<Server> &servers, const QDateTime &now);

    /// Whether the server is in an outage, counted or reported.
    bool hasOutage(qint64 serverID) const;
    /// When the server's current outage began; none without an outage, or when it began on the first listing
    /// of the server that this watch saw.
    std::optional<QDateTime> since(qint64 serverID) const;
    /// The ids of the previous update's listing; empty before the first update.
    const QSet<qint64> &known() const { return m_known; }

private:
    struct Outage
    {
        std::optional<QDateTime> since;
        int lists = 0;
        bool isReported = false;
    };

    QHash<qint64, Outage> m_outages;
    QSet<qint64> m_known;
};

} // namespace vantry
