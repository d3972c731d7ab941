#include "kit/store/ServerStore.h"

#include "kit/ploi/ApiToken.h"

namespace vantry {

namespace {

// Started and not awaited: the caller reports its own failure at once, and this write may wait behind one that the
// secret store is still working on.
QCoro::Task<void> putTokenBack(TokenStore *tokens, std::optional<QString> token, QString accountID)
{
    try {
        co_await tokens->setToken(std::move(token), std::move(accountID));
    } catch (const std::exception &) {
        // Nothing more to try: a missing token shows as the account's error, a stray one is never read.
    }
}

} // namespace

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

QCoro::Task<void> ServerStore::replaceToken(QString id, std::optional<QString> token, std::optional<QString> previous,
                                            std::function<void()> commit)
{
    std::exception_ptr failure;
    try {
        co_await m_tokenStore->setToken(std::move(token), id);
        commit();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // A secret store that gave up waiting may still carry out the write; writing the previous token after it leaves
    // the keyring agreeing with the accounts either way.
    putTokenBack(m_tokenStore, std::move(previous), id);
    std::rethrow_exception(failure);
}

QCoro::Task<PloiAccount> ServerStore::addAccount(QString name, AccountColor color, QString token)
{
    const QString trimmed = trimmedToken(token);
    co_await checkToken(trimmed);

    const PloiAccount account{PloiAccount::makeID(), accountDisplayName(name), color};
    // Named first: g++ 12 destroys temporaries of a co_await expression twice.
    const std::optional<QString> stored = trimmed;
    const std::optional<QString> none;
    std::function<void()> append = [this, account] { appendAccount(account); };
    co_await replaceToken(account.id, stored, none, std::move(append));

    co_await refresh();
    startAutoRefresh();
    co_return account;
}

QCoro::Task<void> ServerStore::updateAccount(QString id, QString name, AccountColor color,
                                             std::optional<QString> token)
{
    if (!isActiveAccount(id))
        co_return;
    const QString displayName = accountDisplayName(name);
    const QString newToken = trimmedToken(token.value_or(QString()));
    if (newToken.isEmpty()) {
        setAccountDetails(id, displayName, color);
        co_return;
    }

    co_await checkToken(newToken);
    // The account list may have changed while we waited: look the account up again by id.
    if (!isActiveAccount(id))
        co_return;
    // Read first, so that a failure further on can put it back.
    const std::optional<QString> previous = co_await m_tokenStore->token(id);
    if (!isActiveAccount(id))
        co_return;
    const std::optional<QString> stored = newToken;
    std::function<void()> rename = [this, id, displayName, color] { setAccountDetails(id, displayName, color); };
    co_await replaceToken(id, stored, previous, std::move(rename));
    if (!isActiveAccount(id)) {
        putTokenBack(m_tokenStore, std::nullopt, id); // removed meanwhile: its token must not outlive it
        co_return;
    }

    // A pass still waiting on the old token must not record what it gets; the new token's pass follows it.
    ++m_tokenVersions[id];
    removeError(id);
    removePausedUntil(id);
    if (m_isRefreshing)
        m_passQueued = true;
    co_await refresh();
}

QCoro::Task<void> ServerStore::removeAccount(QString id)
{
    // Read first, so that a failure further on can put it back.
    const std::optional<QString> previous = co_await m_tokenStore->token(id);
    const std::optional<QString> none;
    std::function<void()> remove = [this, id] { removeAccounts(id); };
    co_await replaceToken(id, none, previous, std::move(remove));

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
