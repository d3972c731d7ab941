#include "kit/ploi/PloiAPIError.h"
#include "kit/store/ServerStore.h"

namespace vantry {

namespace {

QString siteKey(qint64 siteID)
{
    return QStringLiteral("site-") + QString::number(siteID);
}

QString serverKey(qint64 serverID)
{
    return QStringLiteral("server-") + QString::number(serverID);
}

// The requests below are plain coroutines with by-value parameters, so nothing they use lives in a closure.

QCoro::Task<QString> sendDeploy(std::shared_ptr<PloiService> service, qint64 serverID, qint64 siteID,
    std::function<void(const DeployStart &)> started)
{
    const DeployStart start = co_await service->deploy(serverID, siteID);
    started(start);
    co_return start.message;
}

QCoro::Task<QString> sendReboot(std::shared_ptr<PloiService> service, qint64 serverID)
{
    co_return co_await service->rebootServer(serverID);
}

QCoro::Task<QString> sendRestart(std::shared_ptr<PloiService> service, ServerService serverService, Server server,
    std::function<QString()> ownerName)
{
    try {
        co_await service->restartService(serverService, server.id);
    } catch (const PloiAPIError &error) {
        // A token without the server-management scope is refused with 403; say which token to replace.
        if (error.kind() == PloiAPIError::forbidden)
            throw ServerStore::ServiceScopeError(ownerName());
        throw;
    }
    const QString verb = serverService.kind() == ServerService::postgresql ? QStringLiteral("Reloading")
                                                                           : QStringLiteral("Restarting");
    co_return verb + u' ' + serverService.title() + QStringLiteral(" on ") + server.name + u'.';
}

} // namespace

QString ServerStore::ServiceScopeError::userMessage() const
{
    return QStringLiteral("Restarting services needs an API token with the Manage servers scope. Create one in Ploi "
                          "and replace the token of \u201C%1\u201D in Settings.")
        .arg(accountName);
}

// Arguments are named before each co_await: g++ 12 mishandles temporaries inside a co_await expression.

QCoro::Task<void> ServerStore::deploy(Site site)
{
    const QString key = siteKey(site.id);
    SiteOperation operation = [this, site](std::shared_ptr<PloiService> service) {
        std::function<void(const DeployStart &)> started = [this, siteID = site.id](const DeployStart &start) {
            if (start.deploymentID)
                setStartedDeployment(siteID, *start.deploymentID);
            else
                takeStartedDeployment(siteID);
        };
        return sendDeploy(std::move(service), site.serverID, site.id, std::move(started));
    };
    co_await runSiteAction(key, site.serverID, std::move(operation));
}

QCoro::Task<void> ServerStore::rebootServer(Server server)
{
    const QString key = serverKey(server.id);
    SiteOperation operation = [serverID = server.id](std::shared_ptr<PloiService> service) {
        return sendReboot(std::move(service), serverID);
    };
    co_await runSiteAction(key, server.id, std::move(operation));
}

QCoro::Task<void> ServerStore::restartService(ServerService service, Server server)
{
    const QString key = serverKey(server.id);
    SiteOperation operation = [this, service, server](std::shared_ptr<PloiService> ploi) {
        std::function<QString()> ownerName = [this, serverID = server.id] {
            // Looked up when the refusal arrives: the account may have been removed meanwhile.
            const std::optional<PloiAccount> owner = accountOfServer(serverID);
            return owner ? owner->name : QStringLiteral("Ploi");
        };
        return sendRestart(std::move(ploi), service, server, std::move(ownerName));
    };
    co_await runSiteAction(key, server.id, std::move(operation));
}

QCoro::Task<void> ServerStore::runSiteAction(QString key, qint64 serverID, SiteOperation operation)
{
    // Tested and inserted before the first wait, so a second request for the same key cannot slip through.
    if (m_pending.contains(key))
        co_return;
    insertPending(key);

    std::optional<QString> failure;
    QString successText;
    try {
        const std::shared_ptr<PloiService> service = co_await serviceForServer(serverID);
        successText = co_await operation(service);
    } catch (const std::exception &error) {
        failure = messageOf(error);
    }
    if (failure) {
        setNotice(Notice { Notice::Kind::failure, *failure });
        removePending(key);
        co_return;
    }

    setNotice(Notice { Notice::Kind::success, successText });
    // The key stays held through the refresh, so the action cannot be repeated before its result is listed.
    co_await refresh();
    removePending(key);
}

bool ServerStore::isDeploying(const Site &site) const
{
    return m_pending.contains(siteKey(site.id));
}

bool ServerStore::isBusy(const Server &server) const
{
    return m_pending.contains(serverKey(server.id));
}

void ServerStore::dismissNotice()
{
    setNotice(std::nullopt);
}

void ServerStore::removePending(const QString &key)
{
    mutate(
        m_pending, [&](QSet<QString> &set) { set.remove(key); }, &ServerStore::pendingChanged);
}

} // namespace vantry
