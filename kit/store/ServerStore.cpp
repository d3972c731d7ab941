/*
 * Builds the store, loads and saves the account list and favourites, and holds every property
 * setter and the lookups of accounts and servers. The constructor reads both lists from the
 * settings storage without emitting or saving. Account-list and favourite changes save before
 * touching memory, so a save that throws leaves the old value in place. Other setters go through
 * assign, silent on an equal value, or mutate, which always emits. Server ownership lives in
 * m_serverAccounts, which every server lookup and serviceForServer consult.
 */
#include "kit/store/ServerStore.h"

#include "kit/ploi/PloiAPIError.h"

#include <cmath>

namespace vantry {

ServerStore::ServerStore(TokenStore *tokenStore, SettingsStorage *defaults, ServiceFactory makeService,
                         double refreshInterval, std::shared_ptr<Clock> clock, QObject *parent)
    : QObject(parent)
    , m_refreshInterval(refreshInterval)
    , m_tokenStore(tokenStore)
    , m_makeService(std::move(makeService))
    , m_defaults(defaults)
    , m_clock(clock ? std::move(clock) : Clock::system())
{
    // Both loads run after every member is initialised, including m_clock, which loadAccounts
    // reads when it copies a damaged file aside.
    loadFavorites();
    loadAccounts();
}

ServerStore::~ServerStore()
{
    // The loop holds the store weakly; stop it so it does not outlive us in a busy state.
    if (m_autoRefresh)
        m_autoRefresh->request_stop();
}

QString ServerStore::accountsKey()
{
    return QStringLiteral("ploiAccounts");
}

QString ServerStore::favoritesKey()
{
    return QStringLiteral("favoriteSiteIDs");
}

QString ServerStore::missingTokenMessage()
{
    return QStringLiteral("The API token is missing from the keyring. Replace it in Settings.");
}

// ---- Persistence ----

void ServerStore::loadFavorites()
{
    // When the storage has no array under the key, the favourites stay empty.
    const std::optional<QVariantList> stored = m_defaults->array(favoritesKey());
    if (!stored)
        return;
    QList<qint64> ids;
    ids.reserve(stored->size());
    for (const QVariant &element : *stored) {
        // Only integer-typed variants are taken: stored [12, 40] loads as {12, 40}, while [12,
        // "40"] or a double leaves the list empty because the return below skips the assignment.
        switch (element.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Short:
        case QMetaType::UShort:
            ids.append(element.toLongLong());
            break;
        default:
            return; // one element of another type spoils the whole list
        }
    }
    m_favoriteSiteIDs = ids;
}

void ServerStore::loadAccounts()
{
    // A file that could not be read at all cannot be copied either; the storage leaves it alone.
    if (const std::optional<QString> failure = m_defaults->loadFailure()) {
        // The message holds the storage's own reason; no copy is attempted and m_accounts stays
        // empty.
        m_unreadableAccounts = QStringLiteral("Vantry could not read its saved accounts: %1. Nothing is written to "
                                              "that file until Vantry can read it when it starts.")
                                   .arg(*failure);
        return;
    }
    // The result of object() serves only as a presence check; the bytes decoded come from data().
    const std::optional<QVariant> stored = m_defaults->object(accountsKey());
    if (stored) {
        // When data() gives nothing or decodeList rejects the JSON, control falls through to the
        // copy-aside path below.
        if (const std::optional<QByteArray> data = m_defaults->data(accountsKey())) {
            if (std::optional<QList<PloiAccount>> accounts = PloiAccount::decodeList(*data)) {
                m_accounts = std::move(*accounts);
                return;
            }
        }
    } else if (!m_defaults->hadUnreadableContent()) {
        // No key and no sign of damage: start with no accounts and no message.
        return; // nothing saved yet
    }
    // The saved list is there but unreadable, or lost in a damaged file: keep the file as it is now, before the
    // next save replaces it, and say so.
    const std::optional<QString> copy = m_defaults->keepCopy(m_clock->now());
    m_unreadableAccounts = copy ? QStringLiteral("Vantry could not read its saved accounts. A copy of its settings "
                                                 "was kept in %1.")
                                      .arg(*copy)
                                : QStringLiteral("Vantry could not read its saved accounts, and could not keep a "
                                                 "copy of its settings.");
}

void ServerStore::commitAccounts(QList<PloiAccount> accounts)
{
    // Saving comes first: if save throws, m_accounts and its signal are untouched.
    m_defaults->save(accountsKey(), PloiAccount::encodeList(accounts));
    // mutate rather than assign, so accountsChanged is emitted even when the new list equals the
    // old.
    mutate(m_accounts, [&](QList<PloiAccount> &list) { list = std::move(accounts); }, &ServerStore::accountsChanged);
}

// ---- Property writers ----

void ServerStore::setRefreshInterval(double seconds)
{
    // NaN on either side counts as a change; for example 120 to 120 stores silently and returns,
    // while 120 to 60 emits and restarts the loop.
    const bool changed = std::isnan(seconds) || std::isnan(m_refreshInterval) || seconds != m_refreshInterval;
    m_refreshInterval = seconds;
    if (!changed)
        return;
    Q_EMIT refreshIntervalChanged();
    // Restarted only on a change, so setting the same interval again leaves the running loop
    // alone.
    startAutoRefresh();
}

void ServerStore::setOnDeployFinished(std::function<void(const DeployOutcome &)> callback)
{
    m_onDeployFinished = std::move(callback);
    // Announced even for the same or an empty function, since std::function values cannot be
    // compared.
    Q_EMIT onDeployFinishedChanged();
}

void ServerStore::setOnReachabilityChange(std::function<void(const ServerReachabilityChange &)> callback)
{
    m_onReachabilityChange = std::move(callback);
    Q_EMIT onReachabilityChangeChanged();
}

void ServerStore::appendAccount(const PloiAccount &account)
{
    // Each account-list change edits a copy, so commitAccounts can save it before m_accounts
    // changes.
    QList<PloiAccount> accounts = m_accounts;
    accounts.append(account);
    commitAccounts(std::move(accounts));
}

void ServerStore::removeAccounts(const QString &id)
{
    QList<PloiAccount> accounts = m_accounts;
    // Removes every entry with that id; an unknown id still saves and announces the unchanged
    // list.
    accounts.removeIf([&](const PloiAccount &a) { return a.id == id; });
    commitAccounts(std::move(accounts));
}

void ServerStore::setAccountDetails(const QString &id, const QString &name, AccountColor color)
{
    QList<PloiAccount> accounts = m_accounts;
    // Only the first account with the id changes; an unknown id still saves and announces.
    for (PloiAccount &account : accounts) {
        if (account.id == id) {
            account.name = name;
            account.color = color;
            break;
        }
    }
    commitAccounts(std::move(accounts));
}

void ServerStore::setServers(QList<Server> servers)
{
    assign(m_servers, std::move(servers), &ServerStore::serversChanged);
}

void ServerStore::setSites(SitesMap sites)
{
    assign(m_sites, std::move(sites), &ServerStore::sitesChanged);
}

void ServerStore::setLastUpdated(std::optional<QDateTime> time)
{
    assign(m_lastUpdated, std::move(time), &ServerStore::lastUpdatedChanged);
}

void ServerStore::setError(const QString &accountID, const QString &message)
{
    // insert replaces any earlier message for the same account.
    mutate(m_errors, [&](auto &map) { map.insert(accountID, message); }, &ServerStore::errorsChanged);
}

void ServerStore::removeError(const QString &accountID)
{
    mutate(m_errors, [&](auto &map) { map.remove(accountID); }, &ServerStore::errorsChanged);
}

void ServerStore::setIsRefreshing(bool refreshing)
{
    assign(m_isRefreshing, refreshing, &ServerStore::isRefreshingChanged);
}

void ServerStore::setNotice(std::optional<Notice> notice)
{
    assign(m_notice, std::move(notice), &ServerStore::noticeChanged);
}

void ServerStore::insertPending(const QString &key)
{
    // Inserting a key already present changes nothing but still emits pendingChanged.
    mutate(m_pending, [&](auto &set) { set.insert(key); }, &ServerStore::pendingChanged);
}

void ServerStore::setDeployFailures(QMap<qint64, DeployFailure> failures)
{
    assign(m_deployFailures, std::move(failures), &ServerStore::deployFailuresChanged);
}

void ServerStore::setDeployFailure(qint64 siteID, DeployFailure failure)
{
    mutate(m_deployFailures, [&](auto &map) { map.insert(siteID, std::move(failure)); },
           &ServerStore::deployFailuresChanged);
}

void ServerStore::setFavoriteSiteIDs(QList<qint64> ids)
{
    // An equal list returns before saving or emitting.
    if (m_favoriteSiteIDs == ids)
        return;
    QVariantList stored;
    stored.reserve(ids.size());
    // Each id is stored as a qint64 variant, a LongLong, which loadFavorites accepts back.
    for (qint64 id : std::as_const(ids))
        stored.append(QVariant::fromValue(id));
    m_defaults->save(favoritesKey(), stored);
    // Memory changes only after save returns, so a throwing save leaves the favourites as they
    // were.
    m_favoriteSiteIDs = std::move(ids);
    Q_EMIT favoriteSiteIDsChanged();
}

void ServerStore::setAutoRefresh(JobHandle job)
{
    // shared_ptr compares by pointer: the same handle again is silent, any other handle emits.
    assign(m_autoRefresh, std::move(job), &ServerStore::autoRefreshChanged);
}

void ServerStore::setAccountServers(const QString &accountID, QList<Server> servers)
{
    mutate(m_accountServers, [&](auto &map) { map.insert(accountID, std::move(servers)); },
           &ServerStore::accountServersChanged);
}

void ServerStore::removeAccountServers(const QString &accountID)
{
    mutate(m_accountServers, [&](auto &map) { map.remove(accountID); }, &ServerStore::accountServersChanged);
}

void ServerStore::setServerAccounts(QMap<qint64, QString> owners)
{
    assign(m_serverAccounts, std::move(owners), &ServerStore::serverAccountsChanged);
}

void ServerStore::setPausedUntil(const QString &accountID, const QDateTime &until)
{
    mutate(m_pausedUntil, [&](auto &map) { map.insert(accountID, until); }, &ServerStore::pausedUntilChanged);
}

void ServerStore::removePausedUntil(const QString &accountID)
{
    mutate(m_pausedUntil, [&](auto &map) { map.remove(accountID); }, &ServerStore::pausedUntilChanged);
}

QList<ServerReachabilityChange> ServerStore::updateServerWatch(
    const QString &accountID, const std::function<QList<ServerReachabilityChange>(ServerWatch &)> &change)
{
    QList<ServerReachabilityChange> changes;
    // map[accountID] default-constructs an empty watch for an account without one; the result
    // leaves the lambda through the captured `changes`.
    mutate(m_serverWatches, [&](auto &map) { changes = change(map[accountID]); }, &ServerStore::serverWatchesChanged);
    return changes;
}

void ServerStore::removeServerWatch(const QString &accountID)
{
    mutate(m_serverWatches, [&](auto &map) { map.remove(accountID); }, &ServerStore::serverWatchesChanged);
}

void ServerStore::setStartedDeployment(qint64 siteID, const QString &deploymentID)
{
    mutate(m_startedDeployments, [&](auto &map) { map.insert(siteID, deploymentID); },
           &ServerStore::startedDeploymentsChanged);
}

std::optional<QString> ServerStore::takeStartedDeployment(qint64 siteID)
{
    std::optional<QString> taken;
    // Emits startedDeploymentsChanged even when the site had no entry and nothing was taken.
    mutate(
        m_startedDeployments,
        [&](auto &map) {
            const auto it = map.find(siteID);
            if (it != map.end()) {
                taken = it.value();
                map.erase(it);
            }
        },
        &ServerStore::startedDeploymentsChanged);
    return taken;
}

// ---- Queries ----

bool ServerStore::hasAccounts() const
{
    return !m_accounts.isEmpty();
}

QList<PloiAccount> ServerStore::activeAccounts() const
{
    return m_accounts;
}

std::optional<PloiAccount> ServerStore::accountOfServer(qint64 serverID) const
{
    // An owner id that matches no held account, such as one just removed, gives nullopt.
    const auto owner = m_serverAccounts.constFind(serverID);
    if (owner == m_serverAccounts.constEnd())
        return std::nullopt;
    for (const PloiAccount &account : m_accounts) {
        if (account.id == owner.value())
            return account;
    }
    return std::nullopt;
}

QList<Server> ServerStore::serversOfAccount(const QString &accountID) const
{
    QList<Server> result;
    for (const Server &server : m_servers) {
        // Keeps the order of m_servers; a server with no owner entry is left out.
        const auto owner = m_serverAccounts.constFind(server.id);
        if (owner != m_serverAccounts.constEnd() && owner.value() == accountID)
            result.append(server);
    }
    return result;
}

bool ServerStore::hasServer(qint64 serverID) const
{
    // Answers from ownership, not from m_servers.
    return m_serverAccounts.contains(serverID);
}

QCoro::Task<std::shared_ptr<PloiService>> ServerStore::serviceForServer(qint64 serverID)
{
    const auto owner = m_serverAccounts.constFind(serverID);
    if (owner == m_serverAccounts.constEnd())
        throw PloiAPIError::makeServer(404);
    // The owner id is copied out before the await, because m_serverAccounts can change while the
    // token read is suspended.
    const QString accountID = owner.value();
    const std::optional<QString> token = co_await m_tokenStore->token(accountID);
    // A missing token and an empty one both raise unauthorized; a token of only whitespace still
    // reaches the factory.
    if (!token || token->isEmpty())
        throw PloiAPIError::makeUnauthorized();
    co_return m_makeService(*token);
}

} // namespace vantry
