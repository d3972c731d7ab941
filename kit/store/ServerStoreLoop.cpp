#include "kit/store/ServerStore.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace vantry {

namespace {

constexpr double intervalFloor = 30;
constexpr double longestSleep = 15;
// Once the store is gone the loop only idles until it is cancelled.
constexpr double intervalWithoutStore = 120;

double waitInterval(const QPointer<ServerStore> &store)
{
    if (!store)
        return intervalWithoutStore;
    const double setting = store->refreshInterval();
    // A NaN setting would make every comparison false and the passes run back to back: it waits the floor.
    if (std::isnan(setting))
        return intervalFloor;
    return std::max(setting, intervalFloor);
}

} // namespace

void ServerStore::startAutoRefresh()
{
    if (m_autoRefresh)
        m_autoRefresh->request_stop();
    if (m_accounts.isEmpty())
        return;

    auto job = std::make_shared<std::stop_source>();
    setAutoRefresh(job);
    // Started from the event loop rather than inside this call, so a setter or account operation that restarts
    // the loop finishes before the loop's first pass touches the store.
    QTimer::singleShot(0, this, [store = QPointer<ServerStore>(this), clock = m_clock, stop = job->get_token()] {
        autoRefreshLoop(store, clock, stop);
    });
}

QCoro::Task<void> ServerStore::autoRefreshLoop(
    QPointer<ServerStore> store, std::shared_ptr<Clock> clock, std::stop_token stop)
{
    while (!stop.stop_requested()) {
        if (store)
            co_await store->refresh();

        const double interval = waitInterval(store);
        double elapsed = 0;
        while (elapsed < interval && !stop.stop_requested()) {
            const double step = std::min(interval - elapsed, longestSleep);
            // A sleep cut short by cancellation counts as a full step.
            co_await clock->sleep(step, stop);
            if (elapsed + step < interval && store)
                co_await store->pollDeployingSites();
            elapsed += step;
        }
    }
}

QCoro::Task<void> ServerStore::pollDeployingSites()
{
    if (m_isRefreshing)
        co_return;

    QList<qint64> deployingServerIDs;
    for (const Site &site : deployingSites(m_sites))
        deployingServerIDs.append(site.serverID);
    // Taken once: sites that start deploying while this poll runs wait for the next one.
    const QSet<qint64> ids = makeIDSet(deployingServerIDs);
    if (ids.isEmpty())
        co_return;

    const QList<PloiAccount> accounts = activeAccounts();
    for (const PloiAccount &account : accounts) {
        QList<qint64> mine;
        for (const qint64 id : ids) {
            if (isServerInAccount(id, account.id))
                mine.append(id);
        }
        if (mine.isEmpty())
            continue;
        std::sort(mine.begin(), mine.end());

        // Checked after every wait, like ownership: a replaced token's answers are not recorded.
        const quint64 tokenVersion = m_tokenVersions.value(account.id);
        const auto tokenReplaced = [this, &account, tokenVersion] {
            return m_tokenVersions.value(account.id) != tokenVersion;
        };

        // The refresh pass reports a missing token or a keyring error; the poll just leaves the account alone.
        std::optional<QString> token;
        try {
            token = co_await m_tokenStore->token(account.id);
        } catch (const std::exception &) {
            continue;
        }
        if (!token || token->isEmpty() || tokenReplaced())
            continue;
        if (isPaused(account.id))
            continue;

        const std::shared_ptr<PloiService> service = m_makeService(*token);
        for (const qint64 id : std::as_const(mine)) {
            // The account may have been removed, or Ploi may have stopped listing the server, meanwhile: a listing
            // for a server nobody owns would stay for good.
            if (tokenReplaced())
                break;
            if (!isServerInAccount(id, account.id))
                continue;
            QList<Site> fetched;
            bool failed = false;
            try {
                fetched = co_await service->sites(id);
            } catch (const std::exception &error) {
                if (!tokenReplaced())
                    recordError(error, account.id);
                failed = true;
            }
            if (failed || tokenReplaced())
                break;
            if (!isServerInAccount(id, account.id))
                continue;
            sortSitesByDomain(fetched);
            SitesMap updated = m_sites;
            updated.insert(id, fetched);
            co_await applySites(std::move(updated), service);
        }
    }
}

bool ServerStore::isServerInAccount(qint64 serverID, const QString &accountID) const
{
    const auto owner = m_serverAccounts.constFind(serverID);
    return owner != m_serverAccounts.constEnd() && owner.value() == accountID;
}

} // namespace vantry
