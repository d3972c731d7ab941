#include "StoreFixture.h"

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
        ploi.on("GET", "/api/servers", FakePloiServer::page({serverJson(1, QStringLiteral("web"), serverStatus)}));
        ploi.on("GET", sitesPath(1), FakePloiServer::page({siteJson(10, 1, QStringLiteral("a.test"), siteStatus)}));
    }

private Q_SLOTS:
    void init() { f = std::make_unique<StoreFixture>(); }
    void cleanup() { f.reset(); }

    void keyringErrorIsNoMissingToken()
    {
        f->seedAccounts({{a, tokenA}});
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
        for (const char *operation : {"add", "edit", "remove"})
            QTest::newRow(operation) << QString::fromLatin1(operation);
    }
    void tokenWritesGivenUpOnLeaveKeyringAndAccountsAgreeing()
    {
        QFETCH(QString, operation);
        f->seedAccounts({{a, tokenA}});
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
        QCOMPARE(store.accounts(), QList<PloiAccount>{a});

        f->tokens.landLateWrites();
        QCOMPARE(f->tokens.storedIDs(), QSet<QString>{a.id});
        QCOMPARE(await(f->tokens.token(a.id)), std::optional<QString>(tokenA));
    }

    void tokenReplacedDuringAPassIsUsedAtOnce()
    {
        f->seedAccounts({{a, tokenA}});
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

    void nothingIsAnnouncedForAnAccountRemovedWhileItsSitesApply()
    {
        f->seedAccounts({{a, tokenA}});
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
            return FakePloiServer::page({deploymentJson(QStringLiteral("7"), QStringLiteral("failed"))});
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
        f->seedAccounts({{a, tokenA}});
        serve(tokenA, QStringLiteral("deploying"));
        ServerStore &store = f->makeStore();
        await(store.refresh());
        QCOMPARE(store.health(), std::optional<Health>(Health::busy));

        std::optional<QCoro::Task<void>> removal;
        f->ploi(tokenA).on("GET", sitesPath(1), [&](const FakeRequest &) {
            if (!removal)
                removal = store.removeAccount(a.id);
            return status == 200 ? FakePloiServer::page({siteJson(10, 1, QStringLiteral("a.test"), QStringLiteral("deploying"))})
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
        f->seedAccounts({{a, tokenA}});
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
            mostUnderWay = std::max(mostUnderWay, std::count_if(replies.cbegin(), replies.cend(),
                                                                 [](QNetworkReply *reply) { return reply->isRunning(); }));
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
