#include "kit/store/ServerWatch.h"

namespace vantry {

QList<ServerReachabilityChange> ServerWatch::update(const QList<Server> &servers, const QDateTime &now)
{
    Q_UNUSED(now);
    m_known.clear();
    for (const Server &server : servers)
        m_known.insert(server.id);
    return {};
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
