/*
 * Tests how the store polls deploying sites: which accounts it skips, how one failure ends an
 * account's poll, and what is kept when an account is removed mid-poll. PollSetup builds two
 * accounts on fake servers and adds them quietly. It waits for their refresh loops to end, then
 * clears the recorded requests, so each test counts only what the poll itself asks for. Each test
 * sets up one condition, runs pollDeployingSites, and compares the requested listings, errors,
 * pauses and sites with their state beforehand.
 */
#include "kit/store/QuietAccounts.h"

#include "kit/ploi/PloiAPIError.h"

#include <QTest>

using namespace vantry;
using namespace vantry::test;

namespace {

// Account A owns servers 1 ("zeta") and 2 ("alpha"), account B owns server 3; each server has one site.
struct PollSetup
{
    // siteStatus applies to all three sites; "active" gives a store where nothing is deploying.
    explicit PollSetup(const QString &siteStatus = u"deploying"_qs)
    {
        a().on("GET", "/api/servers",
            FakePloiServer::page(QJsonArray { serverJson(1, u"zeta"_qs), serverJson(2, u"alpha"_qs) }));
        b().on("GET", "/api/servers", FakePloiServer::page(QJsonArray { serverJson(3, u"gamma"_qs) }));
        setSite(a(), 1, 11, siteStatus);
        setSite(a(), 2, 21, siteStatus);
        setSite(b(), 3, 31, siteStatus);
        store = &fixture.makeStore();
        idA = addAccountQuietly(*store, u"Agency"_qs, u"tA"_qs);
        idB = addAccountQuietly(*store, u"Personal"_qs, u"tB"_qs);
        // Waiting for the loops before clearing means no late loop request can land after the
        // clear and be counted as the poll's; tests check ready before trusting any count.
        ready = loopsEnded(fixture);
        a().clearRequests();
        b().clearRequests();
    }

    // firstFailureEndsTheAccount calls this again between polls, so the next poll sees server 1's
    // new status.
    static void setSite(FakePloiServer &ploi, qint64 serverID, qint64 siteID, const QString &status)
    {
        ploi.on("GET", sitesPath(serverID),
            FakePloiServer::page(QJsonArray { siteJson(siteID, serverID, u"s%1.test"_qs.arg(siteID), status) }));
    }

    FakePloiServer &a() { return fixture.ploi(u"tA"_qs); }
    FakePloiServer &b() { return fixture.ploi(u"tB"_qs); }

    // The site listings asked for, in order (a finished deploy also makes outcome requests).
    static QList<QByteArray> listings(const FakePloiServer &ploi)
    {
        // Paths are kept in request order, so comparing lists also checks the order in which
        // servers were polled.
        QList<QByteArray> result;
        for (const FakeRequest &request : ploi.requests()) {
            if (request.path.endsWith("/sites"))
                result.append(request.path);
        }
        return result;
    }

    StoreFixture fixture;
    ServerStore *store = nullptr;
    QString idA;
    QString idB;
    bool ready = false;
};

} // namespace

class PollTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void skips_data()
    {
        QTest::addColumn<QString>("condition");
        // requestsOfB counts fetches of B's only server's sites: 0 when the whole poll is skipped,
        // 1 when only account A is skipped.
        QTest::addColumn<int>("requestsOfB");
        QTest::newRow("nothing deploying") << u"nothing deploying"_qs << 0;
        QTest::newRow("refresh running") << u"refresh running"_qs << 0;
        QTest::newRow("A paused") << u"A paused"_qs << 1;
        QTest::newRow("A without token") << u"A without token"_qs << 1;
        QTest::newRow("A with empty token") << u"A with empty token"_qs << 1;
    }

    void skips()
    {
        QFETCH(QString, condition);
        QFETCH(int, requestsOfB);
        // Only the "nothing deploying" row makes the sites active; every other row keeps them
        // deploying, so any skip comes from the condition alone.
        PollSetup setup(condition == u"nothing deploying"_qs ? u"active"_qs : u"deploying"_qs);
        QVERIFY(setup.ready);
        ServerStore &store = *setup.store;
        const QString idA = setup.idA;

        QCoro::Task<void> running;
        if (condition == u"refresh running"_qs) {
            // The latency keeps the refresh in flight, so isRefreshing is still true while the
            // poll runs; the task is awaited at the end.
            setup.a().setLatency(100);
            running = store.refresh();
            QVERIFY(store.isRefreshing());
        } else if (condition == u"A paused"_qs) {
            // A 429 with Retry-After on the server listing makes the refresh record a pause for A,
            // which the poll must respect.
            setup.a().enqueue(
                "GET", "/api/servers", FakePloiServer::json(429, QByteArray("{}")).withHeader("Retry-After", "60"));
            await(store.refresh());
            QVERIFY(store.pausedUntil().contains(idA));
        } else if (condition == u"A without token"_qs) {
            // Both token rows count as A having no usable token: one removes it, the other stores
            // an empty string.
            await(setup.fixture.tokens.setToken(std::nullopt, idA));
        } else if (condition == u"A with empty token"_qs) {
            await(setup.fixture.tokens.setToken(QString(), idA));
        }
        // Cleared after the condition's own requests, and errors and pauses are snapshotted, so
        // the checks below see only what the poll changed.
        setup.a().clearRequests();
        setup.b().clearRequests();
        const QMap<QString, QString> errors = store.errors();
        const QMap<QString, QDateTime> pauses = store.pausedUntil();

        await(store.pollDeployingSites());

        QCOMPARE(setup.a().requestCount(), 0);
        QCOMPARE(setup.b().requestCount("GET", sitesPath(3)), requestsOfB);
        QCOMPARE(store.errors(), errors);
        QCOMPARE(store.pausedUntil(), pauses);
        if (condition == u"refresh running"_qs)
            await(std::move(running));
    }

    void firstFailureEndsTheAccount()
    {
        PollSetup setup;
        QVERIFY(setup.ready);
        ServerStore &store = *setup.store;
        const QString idA = setup.idA;
        const QString idB = setup.idB;
        const std::optional<QDateTime> lastUpdated = store.lastUpdated();
        const QList<Server> servers = store.servers();
        // The queued 500 answers the next request for server 1's sites; later requests get the
        // deploying listing again.
        setup.a().enqueue("GET", sitesPath(1), FakePloiServer::json(500, QByteArray("{}")));

        await(store.pollDeployingSites());

        // Ascending ids, not name order: server 1 fails first and server 2 is left for the next poll.
        QCOMPARE(PollSetup::listings(setup.a()), QList<QByteArray> { sitesPath(1) });
        // The stored error is the user message of a server error with the same status.
        QCOMPARE(store.errors().value(idA), PloiAPIError::makeServer(500).userMessage());
        // B is still polled after A fails, and keeps no error.
        QCOMPARE(PollSetup::listings(setup.b()), QList<QByteArray> { sitesPath(3) });
        QVERIFY(!store.errors().contains(idB));

        // The next poll succeeds: it installs the new listing but leaves the error and everything else alone.
        setup.a().clearRequests();
        // Server 1 now lists its site as active, so the next poll can see the deploy end.
        PollSetup::setSite(setup.a(), 1, 11, u"active"_qs);
        await(store.pollDeployingSites());

        QCOMPARE(PollSetup::listings(setup.a()), (QList<QByteArray> { sitesPath(1), sitesPath(2) }));
        QCOMPARE(store.sites().value(1).value(0).status.kind(), SiteStatus::active);
        QCOMPARE(store.errors().value(idA), PloiAPIError::makeServer(500).userMessage());
        // A successful poll touches only site listings: lastUpdated, the server list and the error
        // stay as they were, and the server list is never fetched.
        QCOMPARE(store.lastUpdated(), lastUpdated);
        QCOMPARE(store.servers(), servers);
        QCOMPARE(setup.a().requestCount("GET", "/api/servers"), 0);
    }

    // The account goes while the poll waits for its first deploying server: its other server is not asked for,
    // and nothing of either is kept.
    void removedAccountsOtherServersAreNotAskedFor()
    {
        PollSetup setup;
        QVERIFY(setup.ready);
        ServerStore &store = *setup.store;
        std::optional<QCoro::Task<void>> removal;
        // The handler starts the removal during the first request for server 1, and only once; the
        // poll must see the account gone before it moves on to server 2.
        setup.a().on("GET", sitesPath(1), [&](const FakeRequest &) {
            if (!removal)
                removal = store.removeAccount(setup.idA);
            return FakePloiServer::page(QJsonArray { siteJson(11, 1, u"s11.test"_qs, u"active"_qs) });
        });

        await(store.pollDeployingSites());

        QVERIFY(removal && removal->isReady());
        QCOMPARE(PollSetup::listings(setup.a()), QList<QByteArray> { sitesPath(1) });
        QCOMPARE(PollSetup::listings(setup.b()), QList<QByteArray> { sitesPath(3) });
        // Only server 3's sites remain: server 1's listing, though answered, is not kept once its
        // account is gone.
        QCOMPARE(store.sites().keys(), QList<qint64> { 3 });
    }
};

QTEST_GUILESS_MAIN(PollTest)
#include "PollTest.moc"
