#include "kit/store/ServerStore.h"

namespace vantry {

void ServerStore::startAutoRefresh()
{
}

QCoro::Task<void> ServerStore::autoRefreshLoop(QPointer<ServerStore> store, std::shared_ptr<Clock> clock,
                                               std::stop_token stop)
{
    Q_UNUSED(store);
    Q_UNUSED(clock);
    Q_UNUSED(stop);
    co_return;
}

QCoro::Task<void> ServerStore::pollDeployingSites()
{
    co_return;
}

bool ServerStore::isServerInAccount(qint64 serverID, const QString &accountID) const
{
    const auto owner = m_serverAccounts.constFind(serverID);
    return owner != m_serverAccounts.constEnd() && owner.value() == accountID;
}

} // namespace vantry
