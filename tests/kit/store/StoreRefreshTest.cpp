/*
 * Drives ServerStore::refresh against scripted fake HTTP servers and checks the listing, errors,
 * pauses and signals it leaves behind. Each test gets a fresh StoreFixture from init, seeds
 * accounts with their tokens, and scripts per-token answers: on gives a standing reply, and
 * enqueue gives a reply used once ahead of it. It then builds the store and awaits one or more
 * passes. Times come from the fixture's clock, which only the tests advance, so store times
 * compare exactly with clock->now(). The last test calls the static sort helpers directly, without
 * a store.
 */
#include "StoreFixture.h"

#include "kit/ploi/PloiAPIError.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace vantry;
using namespace vantry::test;

namespace {

// Each token selects its own fake server through f->ploi(token), so the two accounts answer
// independently.
const QString tokenA = QStringLiteral("token-a");
const QString tokenB = QStringLiteral("token-b");

// Keeps list order, so comparing the result checks the store's sorting as well as its contents.
QList<qint64> serverIDs(const QList<Server> &servers)
{
    QList<qint64> ids;
    for (const Server &server : servers)
        ids.append(server.id);
    return ids;
}

// Same for site domains, also in list order.
QStringList domains(const QList<Site> &sites)
{
    QStringList result;
    for (const Site &site : sites)
        result.append(site.domain);
    return result;
}

// Which failure the data-driven test injects before its second pass.
enum class Failure { missingToken, serversFail, siteFails, rateLimitWithDelay, rateLimitWithoutDelay };

} // namespace

// Registers the enum with the meta-type system, which QTest::addColumn and QFETCH need to carry
// it.
Q_DECLARE_METATYPE(Failure)

class StoreRefreshTest : public QObject
{
    Q_OBJECT

private:
    // Built anew in init and dropped in cleanup, so no fake server, clock or store outlives a
    // test.
    std::unique_ptr<StoreFixture> f;
    // Order in seedAccounts matters: where two accounts list one server, the first seeded owns it.
    const PloiAccount a = account(QStringLiteral("A"), QStringLiteral("Agency"));
    const PloiAccount b = account(QStringLiteral("B"), QStringLiteral("Brand"), AccountColor::pink);

    // Account A lists servers 1 ("web") and 2 ("db"), with sites 10 and 20.
    void serveAccountA()
    {
        FakePloiServer &ploi = f->ploi(tokenA);
        // Servers and sites are answered out of order (2 before 1, site 21 before 20), so a sorted
        // result shows the store sorted them.
        ploi.on("GET", "/api/servers",
                FakePloiServer::page({serverJson(2, QStringLiteral("web")), serverJson(1, QStringLiteral("db"))}));
        ploi.on("GET", sitesPath(1), FakePloiServer::page({siteJson(10, 1, QStringLiteral("db.test"))}));
        ploi.on("GET", sitesPath(2),
                FakePloiServer::page({siteJson(21, 2, QStringLiteral("b.test")), siteJson(20, 2, QStringLiteral("a.test"))}));
    }

private Q_SLOTS:
    void init() { f = std::make_unique<StoreFixture>(); }
    void cleanup() { f.reset(); }

    void successfulRefreshInstallsSortedListing()
    {
        f->seedAccounts({{a, tokenA}});
        serveAccountA();
        ServerStore &store = f->makeStore();

        await(store.refresh());

        // Sorted by name: "db" (server 1) comes before "web" (server 2), giving 1, 2.
        QCOMPARE(serverIDs(store.servers()), (QList<qint64>{1, 2}));
        // Server 2's sites come back sorted by domain, a.test before b.test, though they arrived
        // the other way round.
        QCOMPARE(domains(store.sites().value(2)), (QStringList{QStringLiteral("a.test"), QStringLiteral("b.test")}));
        QCOMPARE(store.serverAccounts().value(2), a.id);
        // The clock has not moved, so lastUpdated is exactly the fixture's now.
        QCOMPARE(store.lastUpdated(), std::optional<QDateTime>(f->clock->now()));
        QVERIFY(store.serverWatches().contains(a.id));
        QVERIFY(!store.isRefreshing());
    }

    // Each row gives the failure, the error text expected for account A, and the pause length
    // expected from the clock's now.
    void failureKeepsTheEarlierListing_data()
    {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("pauseSeconds"); // -1: no pause

        QTest::newRow("missing token") << Failure::missingToken << ServerStore::missingTokenMessage() << -1;
        QTest::newRow("servers request fails")
            << Failure::serversFail << PloiAPIError::makeServer(500).userMessage() << -1;
        QTest::newRow("one site request fails")
            << Failure::siteFails << PloiAPIError::makeServer(502).userMessage() << -1;
        QTest::newRow("rate limit with delay")
            << Failure::rateLimitWithDelay << PloiAPIError::makeRateLimited(30).userMessage() << 30;
        // A 429 without Retry-After still pauses the account, here for 60 seconds, with a fixed
        // message.
        QTest::newRow("rate limit without delay")
            << Failure::rateLimitWithoutDelay << QStringLiteral("Ploi rate limit reached.") << 60;
    }
    // A first pass must succeed so there is a listing to keep. The failure is then injected, and a
    // second pass must leave that listing untouched while recording the error and any pause.
    void failureKeepsTheEarlierListing()
    {
        QFETCH(Failure, failure);
        QFETCH(QString, message);
        QFETCH(int, pauseSeconds);
        f->seedAccounts({{a, tokenA}});
        serveAccountA();
        ServerStore &store = f->makeStore();
        await(store.refresh());
        // Copies taken before the failing pass, compared whole at the end.
        const QList<Server> servers = store.servers();
        const ServerStore::SitesMap sites = store.sites();

        FakePloiServer &ploi = f->ploi(tokenA);
        switch (failure) {
        case Failure::missingToken:
            // With the token gone the pass fails before sending anything, which the request count
            // at the end checks.
            await(f->tokens.setToken(std::nullopt, a.id));
            break;
        case Failure::serversFail:
            ploi.enqueue("GET", "/api/servers", FakePloiServer::json(500, QByteArrayLiteral("{}")));
            break;
        case Failure::siteFails:
            // The other site request never answers: only the abort after the first failure ends it in time.
            ploi.enqueue("GET", sitesPath(1), FakePloiServer::neverAnswer());
            ploi.enqueue("GET", sitesPath(2), FakePloiServer::json(502, QByteArrayLiteral("{}")).withLatency(20));
            break;
        case Failure::rateLimitWithDelay:
            ploi.enqueue("GET", "/api/servers", FakePloiServer::json(429, QByteArrayLiteral("{}")).withHeader("Retry-After", "30"));
            break;
        case Failure::rateLimitWithoutDelay:
            ploi.enqueue("GET", "/api/servers", FakePloiServer::json(429, QByteArrayLiteral("{}")));
            break;
        }
        // Forgets the first pass's requests, so the final count covers only the failing pass.
        ploi.clearRequests();
        QElapsedTimer elapsed;
        elapsed.start();

        await(store.refresh());

        // Left running, the request that never answers would hold the pass for the 30 s transfer time-out; the
        // bound leaves a loaded machine room.
        QVERIFY2(elapsed.elapsed() < 10000,
            qPrintable(u"a pending site request was not cancelled: the pass took %1 ms"_qs.arg(elapsed.elapsed())));
        QCOMPARE(store.errors().value(a.id), message);
        // -1 means no pause entry at all. Otherwise the pause ends that many seconds after the
        // unmoved clock's now, e.g. 30 for Retry-After: 30.
        if (pauseSeconds < 0)
            QVERIFY(!store.pausedUntil().contains(a.id));
        else
            QCOMPARE(store.pausedUntil().value(a.id), f->clock->now().addSecs(pauseSeconds));
        // The failed pass must neither clear nor partly replace the earlier servers and sites.
        QCOMPARE(store.servers(), servers);
        QCOMPARE(store.sites(), sites);
        QVERIFY(!store.isRefreshing());
        if (failure == Failure::missingToken)
            QCOMPARE(ploi.requestCount(), 0);
    }

    // Retry-After: 30 pauses the account until now + 30. At +29 the pass skips it, sending no
    // request and keeping the old error. At +31 the pause is over, the standing answers serve, and
    // both the error and the pause are cleared.
    void pausedAccountIsSkippedUntilThePauseEnds()
    {
        f->seedAccounts({{a, tokenA}});
        serveAccountA();
        f->ploi(tokenA).enqueue("GET", "/api/servers",
                                FakePloiServer::json(429, QByteArrayLiteral("{}")).withHeader("Retry-After", "30"));
        ServerStore &store = f->makeStore();
        await(store.refresh());
        const QString error = store.errors().value(a.id);

        f->clock->advance(29);
        await(store.refresh());
        QCOMPARE(f->ploi(tokenA).requestCount("GET", "/api/servers"), 1);
        QCOMPARE(store.errors().value(a.id), error);

        f->clock->advance(2);
        await(store.refresh());
        QCOMPARE(f->ploi(tokenA).requestCount("GET", "/api/servers"), 2);
        QVERIFY(!store.errors().contains(a.id));
        QVERIFY(!store.pausedUntil().contains(a.id));
        QCOMPARE(store.servers().size(), 2);
    }

    void passStartedDuringAPassReturnsAtOnce()
    {
        f->seedAccounts({{a, tokenA}});
        serveAccountA();
        // The latency keeps the first pass pending, so the second call lands while it runs.
        f->ploi(tokenA).setLatency(20);
        ServerStore &store = f->makeStore();
        QSignalSpy refreshing(&store, &ServerStore::isRefreshingChanged);

        QCoro::Task<void> first = store.refresh();
        QCoro::Task<void> second = store.refresh();
        // The second call is finished at once, without waiting for the first.
        QVERIFY(second.isReady());
        await(std::move(first));

        QCOMPARE(f->ploi(tokenA).requestCount("GET", "/api/servers"), 1);
        // Two change signals and a single servers request in all, though refresh was called twice.
        QCOMPARE(refreshing.count(), 2);
    }

    // The account is removed while its pass is still fetching sites. Afterwards no listing,
    // ownership, watch, error or timestamp from it may remain.
    void accountRemovedDuringItsRefreshLeavesNoTrace()
    {
        f->seedAccounts({{a, tokenA}});
        serveAccountA();
        f->ploi(tokenA).setLatency(20);
        ServerStore &store = f->makeStore();

        // The account goes while its site requests are under way.
        std::optional<QCoro::Task<void>> removal;
        // Runs on each request the fake server receives. The guard starts the removal only on the
        // first request for server 1's sites, and keeps the task so it can be checked.
        connect(&f->ploi(tokenA), &FakePloiServer::requestReceived, this, [&](const FakeRequest &request) {
            if (request.path == sitesPath(1) && !removal)
                removal = store.removeAccount(a.id);
        });

        await(store.refresh());

        // The removal has finished by the time the pass returns.
        QVERIFY(removal && removal->isReady());
        QVERIFY(store.servers().isEmpty());
        QVERIFY(store.sites().isEmpty());
        QVERIFY(store.accountServers().isEmpty());
        QVERIFY(store.serverWatches().isEmpty());
        QVERIFY(store.errors().isEmpty());
        QVERIFY(!store.lastUpdated());
    }

    // Both accounts list server 2. A, seeded first, owns it: B's sites for it are never requested,
    // serversOfAccount(b) holds only 3, and a service for it uses A's token. Once A is removed,
    // the next pass gives server 2 to B, with B's site.
    void serverListedByTwoAccountsBelongsToTheFirst()
    {
        f->seedAccounts({{a, tokenA}, {b, tokenB}});
        serveAccountA();
        f->ploi(tokenB).on("GET", "/api/servers",
                           FakePloiServer::page({serverJson(2, QStringLiteral("web")), serverJson(3, QStringLiteral("api"))}));
        f->ploi(tokenB).on("GET", sitesPath(2), FakePloiServer::page({siteJson(29, 2, QStringLiteral("other.test"))}));
        f->ploi(tokenB).on("GET", sitesPath(3), FakePloiServer::page({}));
        ServerStore &store = f->makeStore();

        await(store.refresh());

        QCOMPARE(serverIDs(store.servers()), (QList<qint64>{1, 2, 3}));
        QCOMPARE(store.serverAccounts().value(2), a.id);
        QCOMPARE(serverIDs(store.serversOfAccount(b.id)), QList<qint64>{3});
        QCOMPARE(f->ploi(tokenB).requestCount("GET", sitesPath(2)), 0);
        QCOMPARE(domains(store.sites().value(2)), (QStringList{QStringLiteral("a.test"), QStringLiteral("b.test")}));
        // Clears earlier token requests so only the one made for serviceForServer is seen.
        f->requestedTokens.clear();
        QVERIFY(await(store.serviceForServer(2)));
        QCOMPARE(f->requestedTokens, QStringList{tokenA});

        await(store.removeAccount(a.id));
        await(store.refresh());
        // By name, "api" (3) sorts before "web" (2).
        QCOMPARE(serverIDs(store.servers()), (QList<qint64>{3, 2}));
        QCOMPARE(store.serverAccounts().value(2), b.id);
        QCOMPARE(domains(store.sites().value(2)), QStringList{QStringLiteral("other.test")});
    }

    // B owns server 5 after the first pass. When A, seeded earlier, lists it too, ownership moves
    // to A, and the sites shown are A's rather than B's.
    void serverGainedByAnEarlierAccountKeepsItsSites()
    {
        f->seedAccounts({{a, tokenA}, {b, tokenB}});
        f->ploi(tokenA).on("GET", "/api/servers", FakePloiServer::page({}));
        f->ploi(tokenB).on("GET", "/api/servers", FakePloiServer::page({serverJson(5, QStringLiteral("moved"))}));
        f->ploi(tokenB).on("GET", sitesPath(5), FakePloiServer::page({siteJson(50, 5, QStringLiteral("b.test"))}));
        ServerStore &store = f->makeStore();
        await(store.refresh());
        QCOMPARE(store.serverAccounts().value(5), b.id);

        f->ploi(tokenA).on("GET", "/api/servers", FakePloiServer::page({serverJson(5, QStringLiteral("moved"))}));
        f->ploi(tokenA).on("GET", sitesPath(5), FakePloiServer::page({siteJson(50, 5, QStringLiteral("a.test"))}));
        await(store.refresh());

        QCOMPARE(store.serverAccounts().value(5), a.id);
        QCOMPARE(domains(store.sites().value(5)), QStringList{QStringLiteral("a.test")});
    }

    // Server 2 drops out of the listing, and its key in the sites map goes with it instead of
    // lingering.
    void serverNoLongerListedLosesItsSites()
    {
        f->seedAccounts({{a, tokenA}});
        serveAccountA();
        ServerStore &store = f->makeStore();
        await(store.refresh());

        f->ploi(tokenA).on("GET", "/api/servers", FakePloiServer::page({serverJson(1, QStringLiteral("db"))}));
        await(store.refresh());

        QCOMPARE(serverIDs(store.servers()), QList<qint64>{1});
        QCOMPARE(store.sites().keys(), QList<qint64>{1});
    }

    // The spies start after the first pass, so they see only what the repeated pass and the
    // changed pass emit.
    void repeatedListingAnnouncesOnlyWhatChanged()
    {
        f->seedAccounts({{a, tokenA}});
        serveAccountA();
        ServerStore &store = f->makeStore();
        await(store.refresh());
        QSignalSpy servers(&store, &ServerStore::serversChanged);
        QSignalSpy sites(&store, &ServerStore::sitesChanged);
        QSignalSpy owners(&store, &ServerStore::serverAccountsChanged);
        QSignalSpy lastUpdated(&store, &ServerStore::lastUpdatedChanged);
        QSignalSpy errors(&store, &ServerStore::errorsChanged);
        QSignalSpy accountServers(&store, &ServerStore::accountServersChanged);

        await(store.refresh()); // same answers, same time

        QCOMPARE(servers.count(), 0);
        QCOMPARE(sites.count(), 0);
        QCOMPARE(owners.count(), 0);
        QCOMPARE(lastUpdated.count(), 0);
        // In-place changes are announced even when nothing was there to change.
        QCOMPARE(errors.count(), 1);
        QCOMPARE(accountServers.count(), 1);

        // The clock moves and one site is renamed: sites and lastUpdated change, the server list
        // does not.
        f->clock->advance(1);
        f->ploi(tokenA).on("GET", sitesPath(1), FakePloiServer::page({siteJson(10, 1, QStringLiteral("renamed.test"))}));
        await(store.refresh());
        QCOMPARE(sites.count(), 1);
        QCOMPARE(lastUpdated.count(), 1);
        QCOMPARE(servers.count(), 0);
    }

    // A server seen unreachable in one listing is not yet reported. After the clock moves 60
    // seconds and the next listing still shows it unreachable, one change is reported, dated from
    // the first listing that showed it.
    void reachabilityChangesFollowTheListing()
    {
        f->seedAccounts({{a, tokenA}});
        serveAccountA();
        ServerStore &store = f->makeStore();
        QList<ServerReachabilityChange> changes;
        store.setOnReachabilityChange([&](const ServerReachabilityChange &change) { changes.append(change); });
        await(store.refresh());

        f->ploi(tokenA).on("GET", "/api/servers",
                           FakePloiServer::page({serverJson(2, QStringLiteral("web"), QStringLiteral("unreachable")),
                                                 serverJson(1, QStringLiteral("db"))}));
        await(store.refresh());
        QVERIFY(changes.isEmpty()); // one listing can be a blip
        // Time of the first unreachable listing; the reported change must carry this time.
        const QDateTime down = f->clock->now();
        f->clock->advance(60);
        await(store.refresh());

        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().server.id, 2);
        QVERIFY(!changes.first().isReachable);
        QCOMPARE(changes.first().unreachableSince, std::optional<QDateTime>(down));
    }

    // Row one: digits compare by value and case is ignored, so "Web2" precedes "web10". Row two:
    // "A" and "a" tie, as do "b" and "B", and each pair keeps its input order.
    void sortsAreNumericCaseInsensitiveAndStable_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("digits by value, case ignored")
            << QStringList{QStringLiteral("web10"), QStringLiteral("Web2"), QStringLiteral("api")}
            << QStringList{QStringLiteral("api"), QStringLiteral("Web2"), QStringLiteral("web10")};
        QTest::newRow("equal names keep their order")
            << QStringList{QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("a")}
            << QStringList{QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("B")};
    }
    void sortsAreNumericCaseInsensitiveAndStable()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, sorted);
        QList<Server> servers;
        QList<Site> sites;
        for (const QString &name : names) {
            // Ids 0, 1, 2 and so on follow input order; other fields keep their defaults.
            servers.append(Server{.id = servers.size(), .name = name});
            sites.append(Site{.id = sites.size(), .domain = name});
        }
        ServerStore::sortServersByName(servers);
        ServerStore::sortSitesByDomain(sites);
        QStringList serverNames;
        for (const Server &server : servers)
            serverNames.append(server.name);
        QCOMPARE(serverNames, sorted);
        QCOMPARE(domains(sites), sorted);
    }
};

// Awaiting and signals need an event loop, but nothing here needs a GUI.
QTEST_GUILESS_MAIN(StoreRefreshTest)
#include "StoreRefreshTest.moc"
