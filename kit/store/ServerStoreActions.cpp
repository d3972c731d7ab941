#include "kit/store/ServerStore.h"

namespace vantry {

QString ServerStore::ServiceScopeError::userMessage() const
{
    return QStringLiteral("Restarting services needs an API token with the Manage servers scope. Create one in Ploi "
                          "and replace the token of \u201C%1\u201D in Settings.")
        .arg(accountName);
}

QCoro::Task<void> ServerStore::deploy(Site site)
{
    Q_UNUSED(site);
    co_return;
}

QCoro::Task<void> ServerStore::rebootServer(Server server)
{
    Q_UNUSED(server);
    co_return;
}

QCoro::Task<void> ServerStore::restartService(ServerService service, Server server)
{
    Q_UNUSED(service);
    Q_UNUSED(server);
    co_return;
}

QCoro::Task<void> ServerStore::runSiteAction(QString key, qint64 serverID, SiteOperation operation)
{
    Q_UNUSED(key);
    Q_UNUSED(serverID);
    Q_UNUSED(operation);
    co_return;
}

bool ServerStore::isDeploying(const Site &site) const
{
    Q_UNUSED(site);
    return false;
}

bool ServerStore::isBusy(const Server &server) const
{
    Q_UNUSED(server);
    return false;
}

void ServerStore::dismissNotice()
{
}

void ServerStore::removePending(const QString &key)
{
    Q_UNUSED(key);
}

} // namespace vantry
