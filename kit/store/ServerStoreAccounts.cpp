#include "kit/store/ServerStore.h"

#include "kit/ploi/ApiToken.h"

namespace vantry {

QString ServerStore::accountDisplayName(const QString &name)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Ploi") : trimmed;
}

QString ServerStore::trimmedToken(const QString &token)
{
    return token.trimmed();
}

QCoro::Task<void> ServerStore::checkToken(QString token)
{
    if (!ApiToken::isSendable(token))
        throw ApiToken::unsendableError();
    const std::shared_ptr<PloiService> service = m_makeService(token);
    co_await service->servers();
}

QCoro::Task<PloiAccount> ServerStore::addAccount(QString name, AccountColor color, QString token)
{
    const QString trimmed = trimmedToken(token);
    co_await checkToken(trimmed);

    const PloiAccount account{PloiAccount::makeID(), accountDisplayName(name), color};
    // Named first: g++ 12 destroys temporaries of a co_await expression twice.
    const std::optional<QString> stored = trimmed;
    co_await m_tokenStore->setToken(stored, account.id);

    appendAccount(account);
    co_await refresh();
    startAutoRefresh();
    co_return account;
}

QCoro::Task<void> ServerStore::updateAccount(QString id, QString name, AccountColor color,
                                             std::optional<QString> token)
{
    if (!isActiveAccount(id))
        co_return;

    const QString newToken = trimmedToken(token.value_or(QString()));
    if (!newToken.isEmpty()) {
        co_await checkToken(newToken);
        // The account list may have changed while we waited: look the account up again by id.
        if (!isActiveAccount(id))
            co_return;
        const std::optional<QString> stored = newToken;
        co_await m_tokenStore->setToken(stored, id);
        if (!isActiveAccount(id))
            co_return;
        removeError(id);
        removePausedUntil(id);
    }

    setAccountName(id, accountDisplayName(name));
    setAccountColor(id, color);

    if (!newToken.isEmpty())
        co_await refresh();
}

QCoro::Task<void> ServerStore::removeAccount(QString id)
{
    const std::optional<QString> none;
    co_await m_tokenStore->setToken(none, id);

    removeAccounts(id);
    purgeAccounts(QSet<QString>{id});

    if (m_accounts.isEmpty() && m_autoRefresh) {
        m_autoRefresh->request_stop();
        setAutoRefresh(nullptr);
    }
}

void ServerStore::purgeAccounts(const QSet<QString> &ids)
{
    for (const QString &id : ids) {
        removeAccountServers(id);
        removeError(id);
        removePausedUntil(id);
        removeServerWatch(id);
    }
    rebuildServers();

    SitesMap kept;
    for (auto it = m_sites.cbegin(); it != m_sites.cend(); ++it) {
        if (hasServer(it.key()))
            kept.insert(it.key(), it.value());
    }
    setSites(std::move(kept));
}

void ServerStore::rebuildServers()
{
    QList<Server> servers;
    QMap<qint64, QString> owners;
    const QList<PloiAccount> accounts = activeAccounts();
    for (const PloiAccount &account : accounts) {
        const auto listed = m_accountServers.constFind(account.id);
        if (listed == m_accountServers.constEnd())
            continue;
        for (const Server &server : listed.value()) {
            if (owners.contains(server.id))
                continue;
            owners.insert(server.id, account.id);
            servers.append(server);
        }
    }
    setServers(std::move(servers));
    setServerAccounts(std::move(owners));
}

} // namespace vantry
