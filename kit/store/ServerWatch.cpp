/*
 * Keeps one account's outage bookkeeping across successive listings. An outage is reported only
 * after two unreachable listings in a row, and a recovery only when a reported outage ends with
 * the server active. Only update changes state: m_outages holds each server's count, report flag
 * and start time, and m_known holds the previous listing's ids, which decide whether an outage's
 * start can be known.
 */
#include "kit/store/ServerWatch.h"

namespace vantry {

QList<ServerReachabilityChange> ServerWatch::update(const QList<Server> &servers, const QDateTime &now)
{
    QList<ServerReachabilityChange> changes;
    QSet<qint64> listed;
    for (const Server &server : servers) {
        listed.insert(server.id);
        const auto kind = server.status.kind();
        auto it = m_outages.find(server.id);

        if (kind == ServerStatus::unreachable) {
            if (it == m_outages.end()) {
                // An outage seen on the server's first listing began before anything we recorded.
                Outage outage;
                // The start is known only if the previous update listed the server. For example, a
                // first update listing server 7 as unreachable leaves since empty.
                if (m_known.contains(server.id))
                    outage.since = now;
                it = m_outages.insert(server.id, outage);
            }
            ++it->lists;
            // The first unreachable listing sets lists to 1 and the second sets it to 2, which
            // reports once; isReported stops later listings from reporting again.
            if (!it->isReported && it->lists >= 2) {
                it->isReported = true;
                changes.append({server, false, it->since, std::nullopt});
            }
            continue;
        }

        if (it == m_outages.end())
            continue;
        // An outage that was seen but not yet reported is forgotten on any other status, so a
        // single unreachable listing never reports.
        if (!it->isReported) {
            m_outages.erase(it);
        } else if (kind == ServerStatus::active) {
            std::optional<double> downtime;
            if (it->since)
                downtime = double(it->since->msecsTo(now)) / 1000.0;
            changes.append({server, true, it->since, downtime});
            m_outages.erase(it);
        }
        // A reported outage outlasts other states (rebooting, …) until the server is active again.
    }

    m_known = listed;
    // Drops outages of servers missing from this listing. Such a server, when listed again, starts
    // a fresh count with no known start.
    for (auto it = m_outages.begin(); it != m_outages.end();) {
        if (m_known.contains(it.key()))
            ++it;
        else
            it = m_outages.erase(it);
    }
    return changes;
}

bool ServerWatch::hasOutage(qint64 serverID) const
{
    return m_outages.contains(serverID);
}

std::optional<QDateTime> ServerWatch::since(qint64 serverID) const
{
    const auto it = m_outages.constFind(serverID);
    return it == m_outages.constEnd() ? std::nullopt : it->since;
}

} // namespace vantry
