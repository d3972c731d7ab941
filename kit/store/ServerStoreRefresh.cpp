#include "kit/store/ServerStore.h"

#include "kit/ploi/PloiAPIError.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

namespace vantry {

namespace {

// As many site requests of one account in flight as the transport opens connections to one host: more would only
// wait in its queue, each holding memory, and a very large account would hold tens of thousands.
constexpr qsizetype maxSiteRequests = 6;

// Shared by the concurrent site fetches of one account.
struct SiteFetch
{
    QList<Server> servers;
    qsizetype next = 0; ///< the next server to fetch
    std::stop_source stop;
    std::exception_ptr firstError;
    ServerStore::SitesMap result;
};

// One lane of the fetch: takes the next server whenever its request has ended, until none is left or one failed.
QCoro::Task<void> fetchSitesInTurn(std::shared_ptr<PloiService> service, std::shared_ptr<SiteFetch> fetch)
{
    while (!fetch->firstError && fetch->next < fetch->servers.size()) {
        const qint64 serverID = fetch->servers.at(fetch->next++).id;
        try {
            // Named first: g++ 12 destroys temporaries of a co_await expression twice.
            const std::stop_token stop = fetch->stop.get_token();
            QList<Site> sites = co_await service->sites(serverID, stop);
            if (fetch->firstError)
                co_return;
            ServerStore::sortSitesByDomain(sites);
            fetch->result.insert(serverID, std::move(sites));
        } catch (...) {
            if (!fetch->firstError) {
                // Record first, then stop: aborted siblings fail too and must see that they are not the first.
                fetch->firstError = std::current_exception();
                fetch->stop.request_stop();
            }
        }
    }
}

// Opening an ICU collator costs more than sorting one server's sites, so each thread keeps one.
const QCollator &listCollator()
{
    thread_local const QCollator collator = [] {
        // The C locale collates by code point, without numeric or case-insensitive modes; English stands in.
        const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
        QCollator c(locale);
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

} // namespace

QCoro::Task<void> ServerStore::refresh()
{
    if (m_isRefreshing)
        co_return;
    setIsRefreshing(true);
    do {
        m_passQueued = false;
        co_await runPass();
    } while (m_passQueued);
    setIsRefreshing(false);
}

QCoro::Task<void> ServerStore::runPass()
{
    QSet<QString> stale;
    for (auto it = m_accountServers.cbegin(); it != m_accountServers.cend(); ++it) {
        if (!isActiveAccount(it.key()))
            stale.insert(it.key());
    }
    if (!stale.isEmpty())
        purgeAccounts(stale);

    const QList<PloiAccount> accounts = activeAccounts();
    for (const PloiAccount &account : accounts) {
        // refreshAccount records its own failures; anything else still must not leave the pass flagged as running.
        try {
            co_await refreshAccount(account.id);
        } catch (const std::exception &error) {
            recordError(error, account.id);
        }
    }
}

QCoro::Task<void> ServerStore::refreshAccount(QString id)
{
    if (isPaused(id))
        co_return;

    // Checked after every wait: a replaced token's answers are not recorded, the new token's pass follows.
    const quint64 tokenVersion = m_tokenVersions.value(id);
    const auto tokenReplaced = [this, &id, tokenVersion] { return m_tokenVersions.value(id) != tokenVersion; };

    std::optional<QString> token;
    try {
        token = co_await m_tokenStore->token(id);
    } catch (const std::exception &error) {
        if (!tokenReplaced())
            recordError(error, id); // the keyring's own error: the token may well be there
        co_return;
    }
    if (tokenReplaced())
        co_return;
    if (!token || token->isEmpty()) {
        if (isActiveAccount(id))
            setError(id, missingTokenMessage());
        co_return;
    }
    const std::shared_ptr<PloiService> service = m_makeService(*token);
    const QSet<qint64> taken = serversTakenBefore(id);

    QList<Server> listed;
    try {
        listed = co_await service->servers();
    } catch (const std::exception &error) {
        if (!tokenReplaced())
            recordError(error, id);
        co_return;
    }
    if (tokenReplaced())
        co_return;

    QList<Server> kept;
    kept.reserve(listed.size());
    for (const Server &server : std::as_const(listed)) {
        if (!taken.contains(server.id))
            kept.append(server);
    }
    sortServersByName(kept);

    SitesMap fetched;
    try {
        fetched = co_await fetchSites(kept, service);
    } catch (const std::exception &error) {
        if (!tokenReplaced())
            recordError(error, id);
        co_return;
    }

    if (!isActiveAccount(id) || tokenReplaced())
        co_return;

    // Drop this account's earlier entries, except for servers an earlier account lists now: their sites are that
    // account's, and dropping them would leave the server without sites until the next pass.
    SitesMap merged = m_sites;
    const QSet<qint64> takenNow = serversTakenBefore(id);
    for (const Server &server : m_accountServers.value(id)) {
        if (!takenNow.contains(server.id))
            merged.remove(server.id);
    }
    for (auto it = fetched.cbegin(); it != fetched.cend(); ++it)
        merged.insert(it.key(), it.value());

    setAccountServers(id, kept);
    rebuildServers();

    const QDateTime now = m_clock->now();
    const std::optional<ServerWatch> watchBefore
        = m_serverWatches.contains(id) ? std::optional(m_serverWatches.value(id)) : std::nullopt;
    const QList<ServerReachabilityChange> changes =
        updateServerWatch(id, [&kept, &now](ServerWatch &watch) { return watch.update(kept, now); });

    co_await applySites(std::move(merged), service);
    // Removed while its outcomes were resolved: nothing more of it is announced or recorded.
    if (!isActiveAccount(id))
        co_return;
    if (tokenReplaced()) {
        // The new token's pass follows: it finds the watch as this pass found it, and reports the changes itself.
        if (watchBefore) {
            updateServerWatch(id, [&watchBefore](ServerWatch &watch) {
                watch = *watchBefore;
                return QList<ServerReachabilityChange>();
            });
        } else {
            removeServerWatch(id);
        }
        co_return;
    }

    for (const ServerReachabilityChange &change : changes) {
        if (m_onReachabilityChange)
            m_onReachabilityChange(change);
    }

    setLastUpdated(m_clock->now());
    removeError(id);
    removePausedUntil(id);
}

QCoro::Task<ServerStore::SitesMap> ServerStore::fetchSites(QList<Server> servers,
                                                           std::shared_ptr<PloiService> service)
{
    if (servers.isEmpty())
        co_return SitesMap{};

    const auto fetch = std::make_shared<SiteFetch>();
    fetch->servers = std::move(servers);
    const qsizetype lanes = std::min(maxSiteRequests, fetch->servers.size());
    std::vector<QCoro::Task<void>> children;
    children.reserve(size_t(lanes));
    for (qsizetype lane = 0; lane < lanes; ++lane)
        children.emplace_back(fetchSitesInTurn(service, fetch));
    // Every lane has started; wait until each has ended, whatever the order of completion.
    for (QCoro::Task<void> &child : children)
        co_await child;

    if (fetch->firstError)
        std::rethrow_exception(fetch->firstError);
    co_return std::move(fetch->result);
}

QString ServerStore::messageOf(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const Error *>(&error))
        return own->userMessage();
    return QString::fromUtf8(error.what());
}

void ServerStore::recordError(const std::exception &error, const QString &accountID)
{
    if (!isActiveAccount(accountID))
        return; // removed while its request ran
    const auto *ploi = dynamic_cast<const PloiAPIError *>(&error);
    if (ploi && ploi->kind() == PloiAPIError::rateLimited) {
        double seconds = ploi->retryAfter().value_or(60.0);
        // Keeps the millisecond arithmetic defined for absurd or non-finite delays.
        if (!std::isfinite(seconds))
            seconds = seconds > 0 ? 1e9 : 60.0;
        seconds = std::clamp(seconds, -1e9, 1e9);
        setPausedUntil(accountID, m_clock->now().addMSecs(qint64(std::llround(seconds * 1000))));
    }
    setError(accountID, messageOf(error));
}

bool ServerStore::isPaused(const QString &accountID) const
{
    const auto until = m_pausedUntil.constFind(accountID);
    return until != m_pausedUntil.constEnd() && until.value() > m_clock->now();
}

QSet<qint64> ServerStore::serversTakenBefore(const QString &accountID) const
{
    QSet<qint64> taken;
    for (const PloiAccount &account : m_accounts) {
        if (account.id == accountID)
            break;
        for (const Server &server : m_accountServers.value(account.id))
            taken.insert(server.id);
    }
    return taken;
}

bool ServerStore::isActiveAccount(const QString &accountID) const
{
    return std::any_of(m_accounts.cbegin(), m_accounts.cend(),
                       [&](const PloiAccount &account) { return account.id == accountID; });
}

namespace {

QList<Site> sitesWithStatus(const ServerStore::SitesMap &sites, SiteStatus::Case status)
{
    QList<Site> result;
    for (const QList<Site> &list : sites) {
        for (const Site &site : list) {
            if (site.status.kind() == status)
                result.append(site);
        }
    }
    return result;
}

} // namespace

QList<Site> ServerStore::failedSites(const SitesMap &sites)
{
    return sitesWithStatus(sites, SiteStatus::deployFailed);
}

QList<Site> ServerStore::deployingSites(const SitesMap &sites)
{
    return sitesWithStatus(sites, SiteStatus::deploying);
}

void ServerStore::sortServersByName(QList<Server> &servers)
{
    const QCollator &collator = listCollator();
    std::stable_sort(servers.begin(), servers.end(),
                     [&](const Server &a, const Server &b) { return collator.compare(a.name, b.name) < 0; });
}

void ServerStore::sortSitesByDomain(QList<Site> &sites)
{
    const QCollator &collator = listCollator();
    std::stable_sort(sites.begin(), sites.end(),
                     [&](const Site &a, const Site &b) { return collator.compare(a.domain, b.domain) < 0; });
}

QSet<qint64> ServerStore::makeIDSet(const QList<qint64> &ids)
{
    return QSet<qint64>(ids.begin(), ids.end());
}

} // namespace vantry
