#include "kit/store/ServerStore.h"

#include "kit/ploi/ApiToken.h"

namespace vantry {

namespace {

// Started and not awaited: the account is gone and nothing waits for this; a stray token is never read.
QCoro::Task<void> dropToken(TokenStore *tokens, QString accountID)
{
    try {
        co_await tokens->setToken(std::nullopt, std::move(accountID));
    } catch (const std::exception &) {
    }
}

// A change that failed and whose token could not be put back either: the keyring and the accounts may disagree.
class UndoFailedError : public Error
{
public:
    UndoFailedError(QString failure, QString consequence)
        : m_failure(std::move(failure))
        , m_consequence(std::move(consequence))
    {
    }
    QString userMessage() const override
    {
        if (m_failure.isEmpty())
            return m_consequence;
        const bool ended = m_failure.endsWith(u'.') || m_failure.endsWith(u'!') || m_failure.endsWith(u'?');
        return m_failure + (ended ? QStringLiteral(" ") : QStringLiteral(". ")) + m_consequence;
    }

private:
    QString m_failure;
    QString m_consequence;
};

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
    const bool removing = !token;
    std::exception_ptr failure;
    QString failureMessage;
    try {
        co_await m_tokenStore->setToken(std::move(token), id);
        commit();
    } catch (const std::exception &error) {
        failure = std::current_exception();
        failureMessage = messageOf(error);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // A secret store that gave up waiting may still carry out the write; writing the previous token after it leaves
    // the keyring agreeing with the accounts either way.
    bool undone = true;
    try {
        co_await m_tokenStore->setToken(std::move(previous), id);
    } catch (...) {
        undone = false;
    }
    if (!undone) {
        throw UndoFailedError(failureMessage,
            removing ? QStringLiteral("The API token may be missing from the keyring.")
                     : QStringLiteral("The keyring may still hold the new token."));
    }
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
        dropToken(m_tokenStore, id); // removed meanwhile: its token must not outlive it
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
