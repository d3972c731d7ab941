// One refresh pass over three accounts of 200 servers with 10 sites each, from the fake Ploi server with every
// answer delayed by 20 ms, against what the transport allows: per account the sequential server pages plus the
// rounds that Qt's 6 connections per host need for 200 site requests, the accounts one after another.
// The same requests made without the store are timed first, as the transport's own reference.
// Then the time of installing a 6,000-site listing (applySites) that changes nothing, against the least that costs:
// copying the sites map and comparing it with the installed one.
// Last, a pass over one account of 5,000 servers with 10 sites each, without latency, and the process's peak
// resident memory after it: the site requests of one account are bounded, so it stays far below what 5,000
// pending requests would hold.
#include "kit/ploi/PloiClient.h"
#include "kit/store/InMemoryTokenStore.h"
#include "kit/store/ServerStore.h"
#include "platform/UserDefaults.h"
#include "support/FakePloiServer.h"
#include "support/ManualClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace vantry;

namespace {

constexpr int accountCount = 3;
constexpr int serversPerAccount = 200;
constexpr int sitesPerServer = 10;
constexpr int latencyMs = 20;
constexpr int connectionsPerHost = 6;
constexpr int pageSize = 50;
constexpr int largeServerCount = 5000;
constexpr double peakMemoryBoundMiB = 150;

QCoro::Task<void> runPass(ServerStore &store, bool &done, QEventLoop &loop)
{
    co_await store.refresh();
    done = true;
    loop.quit();
}

// The same requests without the store: each account's pages, then all its site lists at once.
QCoro::Task<void> runTransportOnly(std::vector<std::shared_ptr<PloiClient>> clients, bool &done, QEventLoop &loop)
{
    for (const auto &client : clients) {
        QCoro::Task<QList<Server>> listing = client->servers();
        const QList<Server> servers = co_await listing;
        std::vector<QCoro::Task<QList<Site>>> fetches;
        fetches.reserve(servers.size());
        for (const Server &server : servers)
            fetches.push_back(client->sites(server.id));
        for (auto &fetch : fetches)
            co_await fetch;
    }
    done = true;
    loop.quit();
}

qint64 timeTransportOnly(const std::vector<std::unique_ptr<FakePloiServer>> &ploi)
{
    QNetworkAccessManager network; // its own connections, so the store's pass starts as cold as this one
    std::vector<std::shared_ptr<PloiClient>> clients;
    for (const auto &server : ploi)
        clients.push_back(std::make_shared<PloiClient>(u"reference"_qs, server->baseURL(), &network));
    QEventLoop loop;
    bool done = false;
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    QCoro::Task<void> run = runTransportOnly(clients, done, loop);
    if (!done)
        loop.exec();
    return done ? clock.elapsed() : -1;
}

QJsonObject siteJson(qint64 serverID, qint64 siteID)
{
    return QJsonObject{{u"id"_qs, siteID},
                       {u"server_id"_qs, serverID},
                       {u"domain"_qs, QStringLiteral("site%1.example.com").arg(siteID)},
                       {u"status"_qs, u"active"_qs},
                       {u"last_deploy_at"_qs, u"2026-01-01T10:00:00Z"_qs}};
}

QJsonObject serverJson(qint64 id)
{
    return QJsonObject{{u"id"_qs, id},
                       {u"name"_qs, QStringLiteral("web-%1").arg(id)},
                       {u"ip_address"_qs, u"10.0.0.1"_qs},
                       {u"status"_qs, u"active"_qs}};
}

void fill(FakePloiServer &ploi, int account)
{
    QJsonArray servers;
    for (int n = 0; n < serversPerAccount; ++n) {
        const qint64 id = qint64(account) * 10000 + n;
        servers.append(serverJson(id));
        QJsonArray sites;
        for (int s = 0; s < sitesPerServer; ++s)
            sites.append(siteJson(id, id * 100 + s));
        ploi.on("GET", QStringLiteral("/api/servers/%1/sites").arg(id).toLatin1(), FakePloiServer::paged(sites));
    }
    ploi.on("GET", "/api/servers", FakePloiServer::paged(servers));
    ploi.setLatency(latencyMs);
}

// Fresh lists, as a fetch gives them, so no comparison can short-cut on shared data.
ServerStore::SitesMap freshCopy(const ServerStore::SitesMap &listing)
{
    ServerStore::SitesMap copy;
    for (auto it = listing.cbegin(); it != listing.cend(); ++it)
        copy.insert(it.key(), QList<Site>(it.value().cbegin(), it.value().cend()));
    return copy;
}

// The large account answers from handlers that build each page when asked, so the fake server holds no listing.
qint64 timeLargePass(QNetworkAccessManager &network, InMemoryTokenStore &tokens, const QString &directory)
{
    FakePloiServer ploi;
    QJsonArray servers;
    for (qint64 id = 1; id <= largeServerCount; ++id) {
        servers.append(serverJson(id));
        ploi.on("GET", QStringLiteral("/api/servers/%1/sites").arg(id).toLatin1(), [id](const FakeRequest &) {
            QJsonArray sites;
            for (int s = 0; s < sitesPerServer; ++s)
                sites.append(siteJson(id, id * 100 + s));
            return FakePloiServer::page(sites);
        });
    }
    ploi.on("GET", "/api/servers", FakePloiServer::paged(servers));

    const auto defaults = UserDefaults::atPath(directory + u"/large.conf"_qs);
    const PloiAccount account{PloiAccount::makeID(), u"Large"_qs, AccountColor::blue};
    QCoro::waitFor(tokens.setToken(u"large"_qs, account.id));
    defaults->set(ServerStore::accountsKey(), PloiAccount::encodeList({account}));
    ServerStore store(
        &tokens, defaults.get(),
        [&](const QString &token) -> std::shared_ptr<PloiService> {
            return std::make_shared<PloiClient>(token, ploi.baseURL(), &network);
        },
        120, std::make_shared<ManualClock>());
    QEventLoop loop;
    bool done = false;
    QTimer::singleShot(300000, &loop, &QEventLoop::quit);
    QCoro::Task<void> pass = runPass(store, done, loop);
    if (!done)
        loop.exec();
    qsizetype siteCount = 0;
    for (const QList<Site> &sites : store.sites())
        siteCount += sites.size();
    if (!done || !store.errors().isEmpty() || siteCount != qsizetype(largeServerCount) * sitesPerServer)
        return -1;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss; // KiB on Linux
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(u"vantry.*.debug=false"_qs);
    QNetworkAccessManager network;
    QTemporaryDir dir;
    const auto defaults = UserDefaults::atPath(dir.filePath(u"defaults.conf"_qs));
    InMemoryTokenStore tokens;

    std::vector<std::unique_ptr<FakePloiServer>> ploi;
    QHash<QString, FakePloiServer *> byToken;
    QList<PloiAccount> accounts;
    for (int a = 0; a < accountCount; ++a) {
        ploi.push_back(std::make_unique<FakePloiServer>());
        fill(*ploi.back(), a + 1);
        const PloiAccount account{PloiAccount::makeID(), QStringLiteral("Account %1").arg(a + 1), AccountColor::blue};
        const QString token = QStringLiteral("token-%1").arg(a + 1);
        QCoro::waitFor(tokens.setToken(token, account.id));
        byToken.insert(token, ploi.back().get());
        accounts.append(account);
    }
    defaults->set(ServerStore::accountsKey(), PloiAccount::encodeList(accounts));

    const qint64 transportOnly = timeTransportOnly(ploi);
    for (const auto &server : ploi)
        server->clearRequests();

    ServerStore store(
        &tokens, defaults.get(),
        [&](const QString &token) -> std::shared_ptr<PloiService> {
            return std::make_shared<PloiClient>(token, byToken.value(token)->baseURL(), &network);
        },
        120, std::make_shared<ManualClock>());

    QEventLoop loop;
    bool done = false;
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    QCoro::Task<void> pass = runPass(store, done, loop);
    if (!done)
        loop.exec();
    const qint64 wall = clock.elapsed();

    qsizetype siteCount = 0;
    for (const QList<Site> &sites : store.sites())
        siteCount += sites.size();
    if (!done || !store.errors().isEmpty() || store.servers().size() != accountCount * serversPerAccount
        || siteCount != qsizetype(accountCount) * serversPerAccount * sitesPerServer) {
        std::fprintf(stderr, "bench_refresh: pass failed: %s (servers %lld, sites %lld)\n",
                     qPrintable(done ? store.errors().values().value(0) : u"timed out"_qs),
                     qlonglong(store.servers().size()), qlonglong(siteCount));
        return 1;
    }

    int requests = 0;
    for (const auto &server : ploi)
        requests += server->requestCount();
    const int pages = (serversPerAccount + pageSize - 1) / pageSize;
    const int rounds = (serversPerAccount + connectionsPerHost - 1) / connectionsPerHost;
    const qint64 bound = qint64(accountCount) * (pages + rounds) * latencyMs;
    const int requestBound = accountCount * (pages + serversPerAccount);
    std::printf("BENCH refresh_pass %lld ms bound=%lld ratio=%.2f\n", qlonglong(wall), qlonglong(bound),
                double(wall) / double(bound));
    std::printf("BENCH refresh_transport_only %lld ms bound=%lld ratio=%.2f\n", qlonglong(transportOnly),
                qlonglong(bound), double(transportOnly) / double(bound));
    std::printf("BENCH refresh_requests %d count bound=%d ratio=%.2f\n", requests, requestBound,
                double(requests) / double(requestBound));

    // Installing the same 6,000 sites again: outcome detection, comparison and failure pruning, no requests.
    const ServerStore::SitesMap listing = store.sites();
    const auto service = std::make_shared<PloiClient>(u"token-1"_qs, ploi.front()->baseURL(), &network);
    constexpr int repeats = 20;
    std::vector<double> times;
    std::vector<double> references;
    for (int i = 0; i < repeats; ++i) {
        // The reference on the same data, taken in turn with the real thing: a copy of the map, compared with the
        // installed one.
        ServerStore::SitesMap reference = freshCopy(listing);
        QElapsedTimer r;
        r.start();
        ServerStore::SitesMap installed = reference;
        installed.detach();
        const volatile bool same = installed == store.sites();
        references.push_back(double(r.nsecsElapsed()) / 1e6);
        if (!same)
            return 1;

        ServerStore::SitesMap copy = freshCopy(listing);
        QElapsedTimer t;
        t.start();
        QCoro::Task<void> apply = store.applySites(std::move(copy), service);
        if (!apply.isReady()) {
            std::fprintf(stderr, "bench_refresh: applySites made a request\n");
            return 1;
        }
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::sort(references.begin(), references.end());
    const double apply = times[repeats / 2];
    const double reference = references[repeats / 2];
    std::printf("BENCH apply_sites_6000 %.2f ms bound=5 ratio=%.2f\n", apply, apply / 5.0);
    std::printf("BENCH apply_sites_6000_reference %.2f ms bound=%.2f ratio=%.2f\n", reference, 2 * reference,
                apply / (2 * reference));

    const qint64 peakKiB = timeLargePass(network, tokens, dir.path());
    if (peakKiB < 0) {
        std::fprintf(stderr, "bench_refresh: the pass over %d servers failed\n", largeServerCount);
        return 1;
    }
    const double peakMiB = double(peakKiB) / 1024.0;
    std::printf("BENCH refresh_5000_servers_peak_memory %.1f MiB bound=%.0f ratio=%.2f\n", peakMiB,
                peakMemoryBoundMiB, peakMiB / peakMemoryBoundMiB);
    return 0;
}
