/*
 * Drives ServerStore's deploy, reboot and service-restart actions against a fake Ploi server, then
 * checks the requests sent, the notices shown and the keys held. ActionSetup routes one server
 * with one site on token tA, builds the store and adds the account without notices. It then clears
 * the recorded requests, so every count below covers only the test's own calls. A running deploy
 * or reboot holds a key for its site or server, and a second action on that key returns at once
 * without a request. Failures leave a failure notice and give the key back.
 */
#include "kit/store/QuietAccounts.h"

#include "kit/ploi/PloiAPIError.h"

#include <QSignalSpy>
#include <QTest>

using namespace vantry;

// Registers FakeResponse with Qt's meta-type system, which the answer column of
// failureNotices_data and its QFETCH rely on.
Q_DECLARE_METATYPE(vantry::FakeResponse)
using namespace vantry::test;

namespace {

// Server 1 and site 11 are the ones ActionSetup routes, so this is the deploy endpoint of the only
// site.
const QByteArray deployPath = sitePath(1, 11) + "/deploy";
const QByteArray rebootPath = "/api/servers/1/restart";
// The database reload endpoint, which the MySQL, PostgreSQL and MariaDB cases below all expect.
const QByteArray mysqlPath = "/api/servers/1/services/database/reload";

// Account "Agency" owns server 1 "db-2" with site 11.
struct ActionSetup
{
    // Routes are set before makeStore so that the store's first load finds the server and site.
    // ready records whether that load ended with exactly one server and one site under server 1,
    // and every test checks it before going on.
    ActionSetup()
    {
        ploi().on("GET", "/api/servers", FakePloiServer::page(QJsonArray { serverJson(1, u"db-2"_qs) }));
        ploi().on("GET", sitesPath(1), FakePloiServer::page(QJsonArray { siteJson(11, 1, u"app.test"_qs) }));
        store = &fixture.makeStore();
        agency = addAccountQuietly(*store, u"Agency"_qs, u"tA"_qs);
        ready = loopsEnded(fixture) && store->servers().size() == 1 && store->sites().value(1).size() == 1;
        ploi().clearRequests();
    }

    FakePloiServer &ploi() { return fixture.ploi(u"tA"_qs); }
    // Needs ready to be true, since it takes first() of a list that the setup found holding one
    // entry; server() has the same need.
    Site site() const { return store->sites().value(1).first(); }
    Server server() const { return store->servers().first(); }

    StoreFixture fixture;
    ServerStore *store = nullptr;
    QString agency;
    bool ready = false;
};

// Build whole Notice values so that QCOMPARE checks kind and text together.
ServerStore::Notice failure(const QString &text)
{
    return ServerStore::Notice { ServerStore::Notice::Kind::failure, text };
}

ServerStore::Notice success(const QString &text)
{
    return ServerStore::Notice { ServerStore::Notice::Kind::success, text };
}

} // namespace

class ActionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The queued refresh answers after 100 ms, so the site's key stays held after the deploy's
    // notice is already set.
    void doubleDeployMakesOneRequest()
    {
        ActionSetup setup;
        QVERIFY(setup.ready);
        ServerStore &store = *setup.store;
        const Site site = setup.site();
        setup.ploi().on("POST", deployPath,
            FakePloiServer::json(200, QByteArray(R"({"message":"Deploy started.","deployment_id":"d-1"})")));
        // The refresh after the deploy is slow, so the key can be seen held through it.
        setup.ploi().enqueue(
            "GET", "/api/servers", FakePloiServer::page(QJsonArray { serverJson(1, u"db-2"_qs) }).withLatency(100));
        QSignalSpy notices(&store, &ServerStore::noticeChanged);

        QCoro::Task<void> first = store.deploy(site);
        QCoro::Task<void> second = store.deploy(site);
        // Ready straight away: the site's key is taken, so the second deploy returns without
        // awaiting the fake server.
        QVERIFY(second.isReady());
        QVERIFY(store.isDeploying(site));
        // The notice is set as soon as the POST answers, while the slow refresh still holds the
        // key.
        QTRY_VERIFY(store.notice().has_value());
        QVERIFY(store.isDeploying(site));
        await(std::move(first));

        QVERIFY(!store.isDeploying(site));
        QCOMPARE(setup.ploi().requestCount("POST", deployPath), 1);
        // One notice only: the ignored second deploy set none.
        QCOMPARE(notices.count(), 1);
        QCOMPARE(store.notice(), success(u"Deploy started."_qs));
        // The answer's deployment_id is kept under the site's id, 11.
        QCOMPARE(store.startedDeployments().value(11), u"d-1"_qs);
        // One GET: the refresh after the deploy, since the setup's own load was cleared.
        QCOMPARE(setup.ploi().requestCount("GET", "/api/servers"), 1);

        // A later deploy whose answer names no deployment forgets the earlier one.
        setup.ploi().on("POST", deployPath, FakePloiServer::json(200, QByteArray(R"({"message":"Queued."})")));
        await(store.deploy(site));
        QCOMPARE(setup.ploi().requestCount("POST", deployPath), 2);
        QVERIFY(!store.startedDeployments().contains(11));
    }

    // A reboot answered after 100 ms keeps the server busy. A service restart asked meanwhile
    // returns at once, sends no request and leaves no notice, and the reboot's own notice follows.
    void restartDuringRebootDoesNothing()
    {
        ActionSetup setup;
        QVERIFY(setup.ready);
        ServerStore &store = *setup.store;
        const Server server = setup.server();
        setup.ploi().on("POST", rebootPath,
            FakePloiServer::json(200, QByteArray(R"({"message":"Rebooting now.","error":""})")).withLatency(100));

        QCoro::Task<void> reboot = store.rebootServer(server);
        QVERIFY(store.isBusy(server));
        await(store.restartService(ServerService::mysql, server));
        QVERIFY(!store.notice());
        await(std::move(reboot));

        QCOMPARE(store.notice(), success(u"Rebooting now."_qs));
        QVERIFY(!store.isBusy(server));
        QCOMPARE(setup.ploi().requestCount("POST", rebootPath), 1);
        QCOMPARE(setup.ploi().requestCount("POST", mysqlPath), 0);
    }

    // service is passed as an int and turned back into a ServerService::Case after QFETCH.
    void restartNotice_data()
    {
        QTest::addColumn<int>("service");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("text");
        QTest::newRow("PostgreSQL is reloaded")
            << int(ServerService::postgresql) << mysqlPath << u"Reloading PostgreSQL on db-2."_qs;
        // MariaDB's request is a reload too, but the notice says restarting.
        QTest::newRow("MariaDB") << int(ServerService::mariadb) << mysqlPath << u"Restarting MariaDB on db-2."_qs;
        // Nginx has its own restart endpoint, unlike the database services, which all use
        // mysqlPath.
        QTest::newRow("Nginx") << int(ServerService::nginx) << QByteArray("/api/servers/1/services/nginx/restart")
                               << u"Restarting Nginx on db-2."_qs;
    }

    void restartNotice()
    {
        QFETCH(int, service);
        QFETCH(QByteArray, path);
        QFETCH(QString, text);
        ActionSetup setup;
        QVERIFY(setup.ready);
        // An empty JSON body is enough, because the expected notice text comes from the service
        // and the server name, db-2.
        setup.ploi().on("POST", path, FakePloiServer::json(200, QByteArray("{}")));

        await(setup.store->restartService(ServerService::Case(service), setup.server()));

        QCOMPARE(setup.ploi().requestCount("POST", path), 1);
        QCOMPARE(setup.store->notice(), success(text));
    }

    // Each row gives the action to start, the answer every POST path gets, an optional
    // circumstance set up around it, the failure notice expected and the number of requests that
    // reach the fake server. Rows with 0 requests fail before sending.
    void failureNotices_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("circumstance");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("requests");
        const FakeResponse refused
            = FakePloiServer::json(403, QByteArray(R"({"message":"This action is unauthorized."})"));
        const FakeResponse ok = FakePloiServer::json(200, QByteArray("{}"));
        const QString scope = u"Restarting services needs an API token with the Manage servers scope. Create one in "
                              u"Ploi and replace the token of \u201C%1\u201D in Settings."_qs;

        QTest::newRow("restart without scope") << u"restart"_qs << refused << QString() << scope.arg(u"Agency"_qs) << 1;
        // The 100 ms delay lets the account be removed before the 403 arrives; the notice then
        // names Ploi instead of Agency.
        QTest::newRow("restart without scope, account removed meanwhile")
            << u"restart"_qs << refused.withLatency(100) << u"remove account"_qs << scope.arg(u"Ploi"_qs) << 1;
        QTest::newRow("restart failing otherwise") << u"restart"_qs << FakePloiServer::json(500, QByteArray("{}"))
                                                   << QString() << PloiAPIError::makeServer(500).userMessage() << 1;
        // For a deploy, a 403 shows the server's own message rather than the scope hint.
        QTest::newRow("deploy refused keeps Ploi's text")
            << u"deploy"_qs << refused << QString() << u"This action is unauthorized."_qs << 1;
        // Retry-After 30 becomes the rate-limited message for 30 seconds.
        QTest::newRow("reboot rate-limited")
            << u"reboot"_qs << FakePloiServer::json(429, QByteArray("{}")).withHeader("Retry-After", "30") << QString()
            << PloiAPIError::makeRateLimited(30).userMessage() << 1;
        QTest::newRow("no token") << u"deploy"_qs << ok << u"no token"_qs
                                  << PloiAPIError::makeUnauthorized().userMessage() << 0;
        // The test moves server and site to id 99, which no account owns, so no request is sent.
        QTest::newRow("server without owner")
            << u"reboot"_qs << ok << u"unknown server"_qs << PloiAPIError::makeServer(404).userMessage() << 0;
    }

    void failureNotices()
    {
        QFETCH(QString, action);
        QFETCH(FakeResponse, answer);
        QFETCH(QString, circumstance);
        QFETCH(QString, text);
        QFETCH(int, requests);
        ActionSetup setup;
        QVERIFY(setup.ready);
        ServerStore &store = *setup.store;
        // Every action's path gives the same answer, so whichever action the row starts meets it.
        for (const QByteArray &path : { deployPath, rebootPath, mysqlPath })
            setup.ploi().on("POST", path, answer);
        Server server = setup.server();
        Site site = setup.site();
        if (circumstance == u"no token"_qs)
            await(setup.fixture.tokens.setToken(std::nullopt, setup.agency));
        if (circumstance == u"unknown server"_qs)
            server.id = site.serverID = 99;

        // The action starts before any removal, so removeAccount runs while its request is still
        // pending.
        QCoro::Task<void> running = action == u"deploy"_qs ? store.deploy(site)
            : action == u"reboot"_qs                       ? store.rebootServer(server)
                                                           : store.restartService(ServerService::mysql, server);
        if (circumstance == u"remove account"_qs)
            await(store.removeAccount(setup.agency));
        await(std::move(running));

        QCOMPARE(store.notice(), failure(text));
        // Counts every request since the setup cleared them, across all paths.
        QCOMPARE(setup.ploi().requests().count(), requests);
        // The key is given back, so the action can be tried again at once; actions never pause an account.
        QVERIFY(store.pending().isEmpty());
        QVERIFY(store.pausedUntil().isEmpty());
        QVERIFY(store.startedDeployments().isEmpty());
    }

    // Dismissing with no notice emits nothing; the reboot's notice and its dismissal each emit
    // noticeChanged once, two in all.
    void dismissNotice()
    {
        ActionSetup setup;
        QVERIFY(setup.ready);
        ServerStore &store = *setup.store;
        QSignalSpy notices(&store, &ServerStore::noticeChanged);
        store.dismissNotice();
        QCOMPARE(notices.count(), 0);

        setup.ploi().on("POST", rebootPath, FakePloiServer::json(200, QByteArray("{}")));
        await(store.rebootServer(setup.server()));
        QVERIFY(store.notice());
        store.dismissNotice();
        QVERIFY(!store.notice());
        QCOMPARE(notices.count(), 2);
    }
};

QTEST_GUILESS_MAIN(ActionsTest)
#include "ActionsTest.moc"
