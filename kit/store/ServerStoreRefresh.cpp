#include "kit/store/ServerStore.h"

namespace vantry {

QCoro::Task<void> ServerStore::refresh()
{
    co_return;
}

QCoro::Task<void> ServerStore::refreshAccount(QString id)
{
    Q_UNUSED(id);
    co_return;
}

QCoro::Task<ServerStore::SitesMap> ServerStore::fetchSites(QList<Server> servers,
                                                           std::shared_ptr<PloiService> service)
{
    Q_UNUSED(servers);
    Q_UNUSED(service);
    co_return SitesMap{};
}

void ServerStore::recordError(const std::exception &error, const QString &accountID)
{
    Q_UNUSED(error);
    Q_UNUSED(accountID);
}

QList<Site> ServerStore::failedSites(const SitesMap &sites)
{
    Q_UNUSED(sites);
    return {};
}

QList<Site> ServerStore::deployingSites(const SitesMap &sites)
{
    Q_UNUSED(sites);
    return {};
}

void ServerStore::sortServersByName(QList<Server> &servers)
{
    Q_UNUSED(servers);
}

void ServerStore::sortSitesByDomain(QList<Site> &sites)
{
    Q_UNUSED(sites);
}

QSet<qint64> ServerStore::makeIDSet(const QList<qint64> &ids)
{
    return QSet<qint64>(ids.begin(), ids.end());
}

} // namespace vantry
