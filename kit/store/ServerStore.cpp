#include "kit/store/ServerStore.h"

#include "kit/ploi/PloiAPIError.h"
#include "platform/UserDefaults.h"

#include <cmath>

namespace vantry {

ServerStore::ServerStore(TokenStore *tokenStore, UserDefaults *defaults, ServiceFactory makeService,
                         double refreshInterval, std::shared_ptr<Clock> clock, QObject *parent)
    : QObject(parent)
    , m_refreshInterval(refreshInterval)
    , m_tokenStore(tokenStore)
    , m_makeService(std::move(makeService))
    , m_defaults(defaults)
    , m_clock(clock ? std::move(clock) : Clock::system())
{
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

QString ServerStore::unreadableAccountsKey()
{
    return QStringLiteral("ploiAccounts.unreadable");
}

QString ServerStore::missingTokenMessage()
{
    return QStringLiteral("The API token is missing from the keyring. Replace it in Settings.");
}

// ---- Persistence ----

void ServerStore::loadFavorites()
{
    const std::optional<QVariantList> stored = m_defaults->array(favoritesKey());
    if (!stored)
        return;
    QList<qint64> ids;
    ids.reserve(stored->size());
    for (const QVariant &element : *stored) {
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
    const std::optional<QVariant> stored = m_defaults->object(accountsKey());
    if (!stored)
        return;
    if (const std::optional<QByteArray> data = m_defaults->data(accountsKey())) {
        if (std::optional<QList<PloiAccount>> accounts = PloiAccount::decodeList(*data)) {
            m_accounts = std::move(*accounts);
            return;
        }
    }
    // Unreadable: start without accounts, but keep the value so the next save does not destroy it.
    m_unreadableAccounts = *stored;
}

void ServerStore::saveAccounts()
{
    if (m_unreadableAccounts) {
        m_defaults->set(unreadableAccountsKey(), *m_unreadableAccounts);
        m_unreadableAccounts.reset();
    }
    m_defaults->set(accountsKey(), PloiAccount::encodeList(m_accounts));
    m_defaults->sync();
}

void ServerStore::saveFavorites()
{
    QVariantList ids;
    ids.reserve(m_favoriteSiteIDs.size());
    for (qint64 id : std::as_const(m_favoriteSiteIDs))
        ids.append(QVariant::fromValue(id));
    m_defaults->set(favoritesKey(), ids);
    m_defaults->sync();
}

// ---- Property writers ----

void ServerStore::setRefreshInterval(double seconds)
{
    const bool changed = std::isnan(seconds) || std::isnan(m_refreshInterval) || seconds != m_refreshInterval;
    m_refreshInterval = seconds;
    if (!changed)
        return;
    Q_EMIT refreshIntervalChanged();
    startAutoRefresh();
}

void ServerStore::setOnDeployFinished(std::function<void(const DeployOutcome &)> callback)
{
    m_onDeployFinished = std::move(callback);
    Q_EMIT onDeployFinishedChanged();
}

void ServerStore::setOnReachabilityChange(std::function<void(const ServerReachabilityChange &)> callback)
{
    m_onReachabilityChange = std::move(callback);
    Q_EMIT onReachabilityChangeChanged();
}

void ServerStore::setAccounts(QList<PloiAccount> accounts)
{
    assign(m_accounts, std::move(accounts), &ServerStore::accountsChanged);
    saveAccounts();
}

void ServerStore::appendAccount(const PloiAccount &account)
{
    mutate(m_accounts, [&](QList<PloiAccount> &list) { list.append(account); }, &ServerStore::accountsChanged);
    saveAccounts();
}

void ServerStore::removeAccounts(const QString &id)
{
    mutate(
        m_accounts, [&](QList<PloiAccount> &list) { list.removeIf([&](const PloiAccount &a) { return a.id == id; }); },
        &ServerStore::accountsChanged);
    saveAccounts();
}

void ServerStore::setAccountName(const QString &id, const QString &name)
{
    mutate(
        m_accounts,
        [&](QList<PloiAccount> &list) {
            for (PloiAccount &account : list) {
                if (account.id == id) {
                    account.name = name;
                    break;
                }
            }
        },
        &ServerStore::accountsChanged);
    saveAccounts();
}

void ServerStore::setAccountColor(const QString &id, AccountColor color)
{
    mutate(
        m_accounts,
        [&](QList<PloiAccount> &list) {
            for (PloiAccount &account : list) {
                if (account.id == id) {
                    account.color = color;
                    break;
                }
            }
        },
        &ServerStore::accountsChanged);
    saveAccounts();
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
    if (m_favoriteSiteIDs == ids)
        return;
    m_favoriteSiteIDs = std::move(ids);
    Q_EMIT favoriteSiteIDsChanged();
    saveFavorites();
}

void ServerStore::setAutoRefresh(JobHandle job)
{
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
        const auto owner = m_serverAccounts.constFind(server.id);
        if (owner != m_serverAccounts.constEnd() && owner.value() == accountID)
            result.append(server);
    }
    return result;
}

bool ServerStore::hasServer(qint64 serverID) const
{
    return m_serverAccounts.contains(serverID);
}

QCoro::Task<std::shared_ptr<PloiService>> ServerStore::serviceForServer(qint64 serverID)
{
    const auto owner = m_serverAccounts.constFind(serverID);
    if (owner == m_serverAccounts.constEnd())
        throw PloiAPIError::makeServer(404);
    const QString accountID = owner.value();
    const std::optional<QString> token = co_await m_tokenStore->token(accountID);
    if (!token || token->isEmpty())
        throw PloiAPIError::makeUnauthorized();
    co_return m_makeService(*token);
}

} // namespace vantry
