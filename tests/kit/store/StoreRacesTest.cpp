#include "StoreFixture.h"

#include "kit/ploi/PloiAPIError.h"
#include "kit/store/KeychainError.h"

#include <QNetworkReply>
#include <QTest>

using namespace vantry;
using namespace vantry::test;

namespace {

const QString tokenA = QStringLiteral("token-a");
const QString tokenB = QStringLiteral("token-b");

} // namespace

// What the keyring answers and what happens while a request is awaited: edits, removals and replaced tokens.
class StoreRacesTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StoreFixture> f;
    const PloiAccount a = account(QStringLiteral("A"), QStringLiteral("Agency"));

    // Server 1 ("web") with site 10, in the given state, for a token.
    void serve(const QString &token, const QString &siteStatus = QStringLiteral("active"),
        const QString &serverStatus = QStringLiteral("active"))
    {
        FakePloiServer &ploi = f->ploi(token);
        ploi.on("GET", "/api/servers", FakePloiServer::page({ serverJson(1, QStringLiteral("web"), serverStatus) }));
        ploi.on("GET", sitesPath(1), FakePloiServer::page({ siteJson(10, 1, QStringLiteral("a.test"), siteStatus) }));
    }

    // Each listed server with its sites' domains, as "name: domain, domain".
    static QStringList shown(const ServerStore &store)
    {
        QStringList shown;
        for (const Server &server : store.servers()) {
            QStringList domains;
            for (const Site &site : store.sites().value(server.id))
                domains.append(site.domain);
            shown.append(server.name + u": "_qs + domains.join(u", "_qs));
        }
        return shown;
    }

private Q_SLOTS:
    void init() { f = std::make_unique<StoreFixture>(); }
    void cleanup() { f.reset(); }

    void keyringErrorIsNoMissingToken()
    {
        f->seedAccounts({ { a, tokenA } });
        serve(tokenA);
        ServerStore &store = f->makeStore();
        await(store.refresh());

        f->tokens.failReads = true;
        await(store.refresh());
        QCOMPARE(store.errors().value(a.id), QStringLiteral("Keyring error: The collection is locked."));
        QCOMPARE(store.servers().size(), 1);

        f->tokens.failReads = false;
        QCOMPARE(await(f->tokens.token(a.id)), std::optional<QString>(tokenA)); // nothing was deleted or replaced
        await(store.refresh());
        QVERIFY(store.errors().isEmpty());
    }

    // The secret store gives up on the write but carries it out later: the keyring ends up agreeing with the
    // accounts all the same.
    void tokenWritesGivenUpOnLeaveKeyringAndAccountsAgreeing_data()
    {
        QTest::addColumn<QString>("operation");
        for (const char *operation : { "add", "edit", "remove" })
            QTest::newRow(operation) << QString::fromLatin1(operation);
    }
    void tokenWritesGivenUpOnLeaveKeyringAndAccountsAgreeing()
    {
        QFETCH(QString, operation);
        f->seedAccounts({ { a, tokenA } });
        serve(tokenB);
        ServerStore &store = f->makeStore();
        f->tokens.answerLate = true;

        try {
            if (operation == u"add")
                await(store.addAccount(QStringLiteral("Brand"), AccountColor::pink, tokenB));
            else if (operation == u"edit")
                await(store.updateAccount(a.id, QStringLiteral("Agency"), AccountColor::blue, tokenB));
            else
                await(store.removeAccount(a.id));
            QFAIL("a write given up on was reported as success");
        } catch (const Error &error) {
            // Putting the earlier token back is given up on as well: the user hears that the keyring may disagree.
            const QString consequence = operation == u"remove" ? u" The API token may be missing from the keyring."_qs
                                                               : u" The keyring may still hold the new token."_qs;
            QCOMPARE(error.userMessage(), KeychainError::timedOut().userMessage() + consequence);
        }
        QCOMPARE(store.accounts(), QList<PloiAccount> { a });

        f->tokens.landLateWrites();
        QCOMPARE(f->tokens.storedIDs(), QSet<QString> { a.id });
        QCOMPARE(await(f->tokens.token(a.id)), std::optional<QString>(tokenA));
    }

    void tokenReplacedDuringAPassIsUsedAtOnce()
    {
        f->seedAccounts({ { a, tokenA } });
        // The old token's listing is refused, slowly: the new token is stored while it is awaited.
        f->ploi(tokenA).on("GET", "/api/servers",
            FakePloiServer::json(401, QByteArrayLiteral("{\"message\":\"Unauthenticated.\"}")).withLatency(300));
        serve(tokenB);
        ServerStore &store = f->makeStore();
        std::optional<QCoro::Task<void>> edit;
        connect(&f->ploi(tokenA), &FakePloiServer::requestReceived, this, [&] {
            if (!edit)
                edit = store.updateAccount(a.id, a.name, a.color, tokenB);
        });

        await(store.refresh());

        QVERIFY(edit && edit->isReady());
        QVERIFY2(store.errors().isEmpty(), qPrintable(store.errors().value(a.id)));
        QCOMPARE(store.servers().size(), 1);
        QCOMPARE(store.sites().value(1).size(), 1);
        QCOMPARE(f->ploi(tokenB).requestCount("GET", "/api/servers"), 2); // the token check, then the queued pass
        QVERIFY(!store.isRefreshing());
    }

    // The token is replaced while the old token's pass waits: that pass records and announces nothing, so the
    // account's error, its last update and its reachability reports all come from the new token's passes. Where the
    // old token lists other servers, none of them is installed.
    void replacedTokensPassRecordsNothing_data()
    {
        QTest::addColumn<QString>("replacedDuring");
        QTest::addColumn<bool>("firstPass"); // the old token's pass is the account's first
        QTest::newRow("keyring read, which fails") << QStringLiteral("read") << false;
        QTest::newRow("listing, which is refused") << QStringLiteral("listing") << false;
        QTest::newRow("site request, which is refused") << QStringLiteral("sites refused") << false;
        QTest::newRow("site request, which goes through") << QStringLiteral("sites") << false;
        QTest::newRow("deploy outcome, while the sites apply") << QStringLiteral("outcome") << false;
        // The old token's pass made the account's watch: the new token's first listing must not find it.
        QTest::newRow("first pass, failed site, while the sites apply") << QStringLiteral("outcome") << true;
    }
    void replacedTokensPassRecordsNothing()
    {
        QFETCH(QString, replacedDuring);
        QFETCH(bool, firstPass);
        const QString unreachable = QStringLiteral("unreachable");
        f->seedAccounts({ { a, tokenA } });
        ServerStore &store = f->makeStore();
        QList<ServerReachabilityChange> reports;
        store.setOnReachabilityChange([&](const ServerReachabilityChange &change) { reports.append(change); });
        if (!firstPass) {
            serve(tokenA, QStringLiteral("active"), unreachable); // first seen unreachable: not reported yet
            await(store.refresh());
            QVERIFY(store.errors().isEmpty());
        }
        const std::optional<QDateTime> updated = store.lastUpdated();
        f->clock->advance(60);

        // The new token passes its check; its first listing then fails.
        f->ploi(tokenB).enqueue("GET", "/api/servers", FakePloiServer::page({ serverJson(1, QStringLiteral("web")) }));
        f->ploi(tokenB).on("GET", "/api/servers", FakePloiServer::json(500, QByteArrayLiteral("{}")));
        bool replaced = false;
        const auto replace = [&] {
            await(store.updateAccount(a.id, a.name, a.color, tokenB));
            replaced = true;
        };
        const FakeResponse refused = FakePloiServer::json(401, QByteArrayLiteral("{\"message\":\"Unauthenticated.\"}"));
        if (replacedDuring == u"read") {
            f->tokens.failReads = true;
            f->tokens.duringNextRead = [&] {
                f->tokens.failReads = false;
                replace();
            };
        } else if (replacedDuring == u"listing") {
            f->ploi(tokenA).on("GET", "/api/servers", [&, refused](const FakeRequest &) {
                replace();
                return refused;
            });
        } else if (replacedDuring.startsWith(u"sites")) {
            // The old token now lists another server, whose site request is under way as the token is replaced.
            f->ploi(tokenA).on("GET", "/api/servers", FakePloiServer::page({ serverJson(2, QStringLiteral("other")) }));
            const FakeResponse sites = replacedDuring == u"sites refused"
                ? refused
                : FakePloiServer::page({ siteJson(20, 2, QStringLiteral("b.test")) });
            f->ploi(tokenA).on("GET", sitesPath(2), [&, sites](const FakeRequest &) {
                replace();
                return sites;
            });
        } else {
            // The old token's listing goes through: the outage's second listing, and a deploy that failed.
            serve(tokenA, QStringLiteral("deploy-failed"), unreachable);
            f->ploi(tokenA).on("GET", sitePath(1, 10) + "/deployments", [&](const FakeRequest &) {
                replace();
                return FakePloiServer::page({ deploymentJson(QStringLiteral("7"), QStringLiteral("failed")) });
            });
        }
        QStringList errorsSeen;
        connect(&store, &ServerStore::errorsChanged, this, [&] { errorsSeen.append(store.errors().value(a.id)); });
        int lastUpdates = 0;
        connect(&store, &ServerStore::lastUpdatedChanged, this, [&] { ++lastUpdates; });

        await(store.refresh());

        QVERIFY(replaced);
        // Cleared by the replacement, then the new token's failure: nothing of the old token's pass in between.
        QCOMPARE(errorsSeen, (QStringList { QString(), PloiAPIError::makeServer(500).userMessage() }));
        QCOMPARE(lastUpdates, 0);
        QCOMPARE(store.lastUpdated(), updated);
        QVERIFY(reports.isEmpty());
        // Listed while its token was current: the earlier pass's listing, or the first pass's, installed before the
        // outcome was looked up. The old token's other server never shows.
        QCOMPARE(shown(store), QStringList { QStringLiteral("web: a.test") });

        serve(tokenB, QStringLiteral("active"), unreachable);
        if (firstPass) {
            // The new token's first listing that goes through is the outage's first: the old token's pass left no
            // watch behind that counted it already.
            await(store.refresh());
            QVERIFY(store.errors().isEmpty());
            QVERIFY(reports.isEmpty());
        }
        // The outage's second listing of the new token: it is reported now, once.
        await(store.refresh());
        QVERIFY(store.errors().isEmpty());
        QCOMPARE(reports.size(), 1);
        QVERIFY(!reports.first().isReachable);
        QVERIFY(store.lastUpdated() != updated);
    }

    void nothingIsAnnouncedForAnAccountRemovedWhileItsSitesApply()
    {
        f->seedAccounts({ { a, tokenA } });
        serve(tokenA, QStringLiteral("deploying"));
        ServerStore &store = f->makeStore();
        await(store.refresh());
        const std::optional<QDateTime> updated = store.lastUpdated();
        f->clock->advance(60);

        // The deploy finished and the server went away; the account is removed while the outcome is resolved.
        serve(tokenA, QStringLiteral("deploy-failed"), QStringLiteral("unreachable"));
        std::optional<QCoro::Task<void>> removal;
        f->ploi(tokenA).on("GET", sitePath(1, 10) + "/deployments", [&](const FakeRequest &) {
            if (!removal)
                removal = store.removeAccount(a.id);
            return FakePloiServer::page({ deploymentJson(QStringLiteral("7"), QStringLiteral("failed")) });
        });
        int announcements = 0;
        store.setOnDeployFinished([&](const DeployOutcome &) { ++announcements; });
        store.setOnReachabilityChange([&](const ServerReachabilityChange &) { ++announcements; });

        await(store.refresh());

        QVERIFY(removal && removal->isReady());
        QCOMPARE(announcements, 0);
        QCOMPARE(store.lastUpdated(), updated);
        QVERIFY(store.deployFailures().isEmpty());
        QVERIFY(store.sites().isEmpty());
    }

    // The account goes while a finished deploy or a failed site waits for Ploi: nothing of it is announced or
    // recorded, whichever request it waited for.
    void noOutcomeOfARemovedAccount_data()
    {
        QTest::addColumn<QString>("before"); // the site's status in the listing before; empty: none before
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("latest"); // the status of the deployment Ploi names
        QTest::addColumn<QByteArray>("removedDuring");

        const QString deploying = QStringLiteral("deploying"), failed = QStringLiteral("deploy-failed");
        const QByteArray history = "/deployments", log = "/deployments/7/log";
        QTest::newRow("deploy succeeded, removed while it is looked up")
            << deploying << QStringLiteral("active") << QStringLiteral("success") << history;
        QTest::newRow("deploy failed, removed while its log is read")
            << deploying << failed << QStringLiteral("failed") << log;
        QTest::newRow("failed site found, removed while its history is read")
            << QString() << failed << QStringLiteral("success") << history;
        QTest::newRow("failed site found, removed while its log is read")
            << QString() << failed << QStringLiteral("failed") << log;
    }
    void noOutcomeOfARemovedAccount()
    {
        QFETCH(QString, before);
        QFETCH(QString, now);
        QFETCH(QString, latest);
        QFETCH(QByteArray, removedDuring);
        f->seedAccounts({ { a, tokenA } });
        ServerStore &store = f->makeStore();
        if (!before.isEmpty()) {
            serve(tokenA, before);
            await(store.refresh());
        }
        const std::optional<QDateTime> updated = store.lastUpdated();

        serve(tokenA, now);
        const QByteArray history = sitePath(1, 10) + "/deployments";
        const QList<std::pair<QByteArray, FakeResponse>> answers {
            { history, FakePloiServer::page({ deploymentJson(QStringLiteral("7"), latest) }) },
            { history + "/7/log",
                FakePloiServer::json(200,
                    QJsonObject { { QStringLiteral("data"),
                        QJsonObject {
                            { QStringLiteral("content"), QStringLiteral("npm ERR! missing script: build") } } } }) },
        };
        std::optional<QCoro::Task<void>> removal;
        for (const auto &[path, answer] : answers) {
            const bool removes = path == sitePath(1, 10) + removedDuring;
            f->ploi(tokenA).on("GET", path, [&, removes, answer](const FakeRequest &) {
                if (removes && !removal)
                    removal = store.removeAccount(a.id);
                return answer;
            });
        }
        int announcements = 0;
        store.setOnDeployFinished([&](const DeployOutcome &) { ++announcements; });
        store.setOnReachabilityChange([&](const ServerReachabilityChange &) { ++announcements; });

        await(store.refresh());

        QVERIFY(removal && removal->isReady());
        QCOMPARE(announcements, 0);
        QVERIFY(store.deployFailures().isEmpty());
        QVERIFY(store.sites().isEmpty());
        QCOMPARE(store.lastUpdated(), updated);
    }

    // The account goes while the poll's request for its deploying server is under way.
    void pollKeepsNothingOfARemovedAccount_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("listing arrives") << 200;
        QTest::newRow("request fails") << 500;
    }
    void pollKeepsNothingOfARemovedAccount()
    {
        QFETCH(int, status);
        f->seedAccounts({ { a, tokenA } });
        serve(tokenA, QStringLiteral("deploying"));
        ServerStore &store = f->makeStore();
        await(store.refresh());
        QCOMPARE(store.health(), std::optional<Health>(Health::busy));

        std::optional<QCoro::Task<void>> removal;
        f->ploi(tokenA).on("GET", sitesPath(1), [&](const FakeRequest &) {
            if (!removal)
                removal = store.removeAccount(a.id);
            return status == 200
                ? FakePloiServer::page({ siteJson(10, 1, QStringLiteral("a.test"), QStringLiteral("deploying")) })
                : FakePloiServer::json(500, QByteArrayLiteral("{}"));
        });

        await(store.pollDeployingSites());

        QVERIFY(removal && removal->isReady());
        QVERIFY(store.sites().isEmpty());
        QVERIFY(store.errors().isEmpty());
        QCOMPARE(store.health(), std::nullopt);
    }

    // However many servers an account has, six site requests at most are under way at once.
    void siteRequestsRunSixAtATime()
    {
        constexpr int serverCount = 20;
        f->seedAccounts({ { a, tokenA } });
        QJsonArray servers;
        for (int id = 1; id <= serverCount; ++id) {
            servers.append(serverJson(id, QStringLiteral("web-%1").arg(id)));
            f->ploi(tokenA).on("GET", sitesPath(id), FakePloiServer::page({}).withLatency(5));
        }
        f->ploi(tokenA).on("GET", "/api/servers", FakePloiServer::page(servers));
        ServerStore &store = f->makeStore();
        qsizetype mostUnderWay = 0;
        connect(&f->ploi(tokenA), &FakePloiServer::requestReceived, this, [&] {
            const QList<QNetworkReply *> replies = f->network.findChildren<QNetworkReply *>();
            mostUnderWay = std::max(mostUnderWay,
                std::count_if(
                    replies.cbegin(), replies.cend(), [](QNetworkReply *reply) { return reply->isRunning(); }));
        });

        await(store.refresh());

        QVERIFY(store.errors().isEmpty());
        QCOMPARE(store.sites().size(), serverCount);
        QCOMPARE(f->ploi(tokenA).requestCount(), 1 + serverCount);
        QCOMPARE(mostUnderWay, qsizetype(6)); // still concurrent, never more
    }
};

QTEST_GUILESS_MAIN(StoreRacesTest)
#include "StoreRacesTest.moc"
