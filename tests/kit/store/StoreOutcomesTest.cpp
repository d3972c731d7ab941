/*
 * Tests how ServerStore turns site listings from a fake Ploi server into deploy outcomes and
 * failure records. init gives each test a fresh StoreFixture, and makeStore seeds account A with
 * one server and collects every outcome passed to the store's finished-deploy callback. A test
 * registers answers for the site listing, the latest deployment and its log, then awaits refresh()
 * or deploy() and checks the collected outcomes, deployFailures() and the fake's request counts.
 * The tests rely on a later on() for the same path answering in place of the earlier one, so a new
 * listing or deployment must be registered before the refresh that should see it.
 */
#include "StoreFixture.h"

#include "kit/ploi/LogExcerpt.h"
#include "kit/ploi/PloiAPIError.h"

#include <QTest>

using namespace vantry;
using namespace vantry::test;

namespace {

const QString tokenA = QStringLiteral("token-a");
// The two deploy times are an hour apart; the tests treat a move from earlier to later as a new
// deploy of the same site.
const QString earlier = QStringLiteral("2026-01-01T10:00:00Z");
const QString later = QStringLiteral("2026-01-01T11:00:00Z");
// The expected excerpt is always computed with LogExcerpt::extract on this log, so the tests hold
// whatever the extractor picks from it.
const QString failingLog = QStringLiteral("Pulling\nInstalling packages\nnpm ERR! missing script: build\nCleaning up\nDone\n");

// Wraps an object under "data", the envelope used here for single-resource answers such as a log
// or one deployment.
QJsonObject single(const QJsonObject &data)
{
    return QJsonObject{{QStringLiteral("data"), data}};
}

} // namespace

class StoreOutcomesTest : public QObject
{
    Q_OBJECT

private:
    // Made in init and reset in cleanup, so no fake answers, request counts or store state carry
    // over between tests.
    std::unique_ptr<StoreFixture> f;
    // Cleared in init; filled only by the callback makeStore installs.
    QList<DeployOutcome> outcomes;
    const PloiAccount a = account(QStringLiteral("A"), QStringLiteral("Agency"));

    // The fixture keeps one fake server per token, so this reaches the one account A talks to.
    FakePloiServer &ploi() { return f->ploi(tokenA); }

    // Server 1 with sites 10 ("app.test", in the given state) and 11 (active).
    void listSite10(const QString &status, const QString &lastDeployAt)
    {
        // Site 11 stays active in every listing, so only site 10 can change state.
        ploi().on("GET", sitesPath(1),
                  FakePloiServer::page({siteJson(10, 1, QStringLiteral("app.test"), status, lastDeployAt),
                                        siteJson(11, 1, QStringLiteral("blog.test"))}));
    }
    void answerLatest(const QString &id, const QString &status)
    {
        // A one-item history page: the deployment it names is the latest one the store finds.
        ploi().on("GET", sitePath(1, 10) + "/deployments", FakePloiServer::page({deploymentJson(id, status)}));
    }
    void answerLog(const QString &id, const QString &log)
    {
        ploi().on("GET", sitePath(1, 10) + "/deployments/" + id.toUtf8() + "/log",
                  FakePloiServer::json(200, single({{QStringLiteral("content"), log}})));
    }
    ServerStore &makeStore()
    {
        // The account and the server listing are set up before the store exists, and the callback
        // is attached before any refresh, so no outcome can be missed.
        f->seedAccounts({{a, tokenA}});
        ploi().on("GET", "/api/servers", FakePloiServer::page({serverJson(1, QStringLiteral("web"))}));
        ServerStore &store = f->makeStore();
        store.setOnDeployFinished([this](const DeployOutcome &outcome) { outcomes.append(outcome); });
        return store;
    }
    // Returns the store's copy of a site, or a default Site when it is not listed; records are
    // compared against this so they must hold the site exactly as last listed.
    Site listed(ServerStore &store, qint64 siteID)
    {
        for (const Site &site : store.sites().value(1)) {
            if (site.id == siteID)
                return site;
        }
        return {};
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<StoreFixture>();
        outcomes.clear();
    }
    void cleanup() { f.reset(); }

    // The first refresh has no earlier listing to compare with, so a failed site yields a record
    // but never an outcome.
    void firstListingGivesNoOutcomeButRecordsFailedSites()
    {
        ServerStore &store = makeStore();
        listSite10(QStringLiteral("deploy-failed"), earlier);
        answerLatest(QStringLiteral("d9"), QStringLiteral("failed"));
        answerLog(QStringLiteral("d9"), failingLog);

        await(store.refresh());

        QVERIFY(outcomes.isEmpty());
        const DeployFailure record = store.deployFailures().value(10);
        QCOMPARE(record.site, listed(store, 10));
        QCOMPARE(record.deployment ? record.deployment->id : QString(), QStringLiteral("d9"));
        QCOMPARE(record.excerpt, LogExcerpt::extract(failingLog));
        QVERIFY(record.excerpt);
        QCOMPARE(store.failedDeploys(), QList<DeployFailure>{record});

        // A current record is not fetched again.
        await(store.refresh());
        // One history read across two refreshes shows that an unchanged listing keeps the record
        // without asking Ploi again.
        QCOMPARE(ploi().requestCount("GET", sitePath(1, 10) + "/deployments"), 1);
        QVERIFY(outcomes.isEmpty());

        // Failing again with a new deploy time is a transition: notified, and the record replaced.
        answerLatest(QStringLiteral("d10"), QStringLiteral("failed"));
        answerLog(QStringLiteral("d10"), QStringLiteral("fatal: could not read from remote"));
        // Registered after the new answers, so this refresh reads d10 and its log together with
        // the later time.
        listSite10(QStringLiteral("deploy-failed"), later);
        await(store.refresh());
        QCOMPARE(outcomes.size(), 1);
        QCOMPARE(store.deployFailures().value(10).deployment->id, QStringLiteral("d10"));
        QCOMPARE(store.deployFailures().value(10).site.lastDeployAt, listed(store, 10).lastDeployAt);

        // A deploy time that goes away is no transition, but the record no longer matches: it is made again,
        // without a notification.
        const int historyReads = ploi().requestCount("GET", sitePath(1, 10) + "/deployments");
        // An empty deploy time makes the stored record's site differ from the listing, which
        // forces one more history read.
        listSite10(QStringLiteral("deploy-failed"), QString());
        await(store.refresh());
        QCOMPARE(outcomes.size(), 1);
        QCOMPARE(ploi().requestCount("GET", sitePath(1, 10) + "/deployments"), historyReads + 1);
        QCOMPARE(store.deployFailures().value(10).site, listed(store, 10));
    }

    // Two ways history gives nothing usable: the request fails, or the latest deployment did not
    // fail.
    void failedSiteWithoutUsableHistoryGetsABareRecord_data()
    {
        QTest::addColumn<int>("historyStatus"); // HTTP status of the deployments request
        QTest::addColumn<QString>("latestStatus");
        QTest::newRow("history unreadable") << 500 << QString();
        QTest::newRow("latest deploy did not fail") << 200 << QStringLiteral("success");
    }
    void failedSiteWithoutUsableHistoryGetsABareRecord()
    {
        QFETCH(int, historyStatus);
        QFETCH(QString, latestStatus);
        ServerStore &store = makeStore();
        listSite10(QStringLiteral("deploy-failed"), earlier);
        if (historyStatus == 200)
            answerLatest(QStringLiteral("d9"), latestStatus);
        else
            ploi().on("GET", sitePath(1, 10) + "/deployments", FakePloiServer::json(historyStatus, QByteArrayLiteral("{}")));

        await(store.refresh());

        // A bare record holds only the site: no deployment and no excerpt.
        QCOMPARE(store.deployFailures().value(10), (DeployFailure{listed(store, 10), std::nullopt, std::nullopt}));
        // No log is read when no failed deployment was found.
        QCOMPARE(ploi().requestCount("GET", sitePath(1, 10) + "/deployments/d9/log"), 0);
    }

    // attached says whether the outcome carries a deployment; for example, a deploy started
    // elsewhere whose latest deployment failed while the site is active gets none.
    void outcomeResolution_data()
    {
        QTest::addColumn<QString>("startedID");    // empty: the deploy was started elsewhere
        QTest::addColumn<QString>("deployStatus"); // status Ploi gives for the deployment looked up
        QTest::addColumn<QString>("siteStatus");   // status of the listing that ends the deploy
        QTest::addColumn<bool>("logReadable");
        QTest::addColumn<bool>("attached");

        const QString active = QStringLiteral("active"), failed = QStringLiteral("deploy-failed");
        const QString d7 = QStringLiteral("d7"), success = QStringLiteral("success"),
                      deploying = QStringLiteral("deploying"), failure = QStringLiteral("failed");
        QTest::newRow("started here, succeeded") << d7 << success << active << true << true;
        QTest::newRow("started here, still running") << d7 << deploying << active << true << false;
        QTest::newRow("started here, failed") << d7 << failure << failed << true << true;
        QTest::newRow("started here, failed, running") << d7 << deploying << failed << true << false;
        QTest::newRow("started elsewhere, succeeded") << QString() << success << active << true << true;
        QTest::newRow("started elsewhere, latest failed") << QString() << failure << active << true << false;
        QTest::newRow("started elsewhere, latest succeeded") << QString() << success << failed << true << false;
        QTest::newRow("failed, log unreadable") << QString() << failure << failed << false << true;
    }
    void outcomeResolution()
    {
        QFETCH(QString, startedID);
        QFETCH(QString, deployStatus);
        QFETCH(QString, siteStatus);
        QFETCH(bool, logReadable);
        QFETCH(bool, attached);
        ServerStore &store = makeStore();
        listSite10(QStringLiteral("active"), earlier);
        await(store.refresh());

        // Ploi answers every lookup: the one named by the deploy request and the latest deployment.
        const QString lookedUp = startedID.isEmpty() ? QStringLiteral("d8") : startedID;
        answerLatest(QStringLiteral("d8"), deployStatus);
        // d7 is answered too, with the same status, so each row can be resolved either way.
        ploi().on("GET", sitePath(1, 10) + "/deployments/d7",
                  FakePloiServer::json(200, single(deploymentJson(QStringLiteral("d7"), deployStatus))));
        if (logReadable)
            answerLog(lookedUp, failingLog);
        else
            ploi().on("GET", sitePath(1, 10) + "/deployments/" + lookedUp.toUtf8() + "/log",
                      FakePloiServer::json(500, QByteArrayLiteral("{}")));

        // A deploying listing between the two others is what marks the next listing as the end of
        // a deploy.
        listSite10(QStringLiteral("deploying"), earlier);
        if (startedID.isEmpty()) {
            await(store.refresh());
        } else {
            ploi().on("POST", sitePath(1, 10) + "/deploy",
                      FakePloiServer::json(200, QJsonObject{{QStringLiteral("message"), QStringLiteral("Deploying.")},
                                                            {QStringLiteral("deployment_id"), startedID}}));
            // Deploying through the store records d7 as started, which the check below confirms
            // before the deploy ends.
            await(store.deploy(listed(store, 10)));
            QCOMPARE(store.startedDeployments().value(10), startedID);
        }
        QVERIFY(outcomes.isEmpty());

        // The later time and the row's status end the deploy on this refresh.
        listSite10(siteStatus, later);
        await(store.refresh());

        QCOMPARE(outcomes.size(), 1);
        const DeployOutcome outcome = outcomes.first();
        QCOMPARE(outcome.site, listed(store, 10));
        // Success follows the site's status, not the deployment's: in the row with site active and
        // latest failed, succeeded is still true.
        QCOMPARE(outcome.succeeded, siteStatus == u"active");
        QCOMPARE(outcome.deployment.has_value(), attached);
        if (attached)
            QCOMPARE(outcome.deployment->id, lookedUp);
        // The started id is dropped once the deploy has ended, whatever the result.
        QVERIFY(!store.startedDeployments().contains(10));
        // A deploy started here is looked up by its id only, never by the latest deployment.
        if (!startedID.isEmpty())
            QCOMPARE(ploi().requestCount("GET", sitePath(1, 10) + "/deployments"), 0);

        // An excerpt needs a failure, an attached deployment and a readable log; the row with an
        // unreadable log gets a deployment but no excerpt.
        const bool hasExcerpt = !outcome.succeeded && attached && logReadable;
        QCOMPARE(outcome.excerpt, hasExcerpt ? LogExcerpt::extract(failingLog) : std::nullopt);
        if (outcome.succeeded) {
            QVERIFY(store.deployFailures().isEmpty());
        } else {
            // A failed outcome leaves a record built from the same site, deployment and excerpt.
            QCOMPARE(store.deployFailures().value(10),
                     (DeployFailure{outcome.site, outcome.deployment, outcome.excerpt}));
        }
    }

    void recordGoesAwayOnceTheSiteIsNoLongerFailed()
    {
        ServerStore &store = makeStore();
        listSite10(QStringLiteral("deploy-failed"), earlier);
        answerLatest(QStringLiteral("d9"), QStringLiteral("failed"));
        answerLog(QStringLiteral("d9"), failingLog);
        await(store.refresh());
        QCOMPARE(store.failedDeploys().size(), 1);

        // A deploying listing is enough to drop the record, and failedDeploys() follows it.
        listSite10(QStringLiteral("deploying"), earlier);
        await(store.refresh());

        QVERIFY(store.deployFailures().isEmpty());
        QVERIFY(store.failedDeploys().isEmpty());
    }

    void deploysWindowReads()
    {
        ServerStore &store = makeStore();
        listSite10(QStringLiteral("active"), earlier);
        await(store.refresh());
        ploi().on("GET", sitePath(1, 10) + "/deployments",
                  FakePloiServer::page({deploymentJson(QStringLiteral("d2"), QStringLiteral("success")),
                                        deploymentJson(QStringLiteral("d1"), QStringLiteral("failed"))}));
        answerLog(QStringLiteral("d1"), failingLog);

        const QList<Deployment> history = await(store.deployments(listed(store, 10)));
        QCOMPARE(history.size(), 2);
        // The history read for the deploys window asks for ten entries per page.
        QCOMPARE(ploi().requests("GET", sitePath(1, 10) + "/deployments").last().queryValue(QStringLiteral("per_page")),
                 std::optional<QString>(QStringLiteral("10")));
        QCOMPARE(await(store.deployLog(listed(store, 10), QStringLiteral("d1"))), failingLog);

        // A site whose server has no owner fails without a request.
        const int requests = ploi().requestCount();
        // Server 42 belongs to no account, so the store cannot choose a token for it.
        Site orphan = listed(store, 10);
        orphan.serverID = 42;
        try {
            await(store.deployments(orphan));
            QFAIL("no failure");
        } catch (const PloiAPIError &error) {
            // The missing owner is reported as a server error with status 404, and the request
            // count below shows Ploi was never asked.
            QCOMPARE(error.kind(), PloiAPIError::server);
            QCOMPARE(error.statusCode(), 404);
        }
        QCOMPARE(ploi().requestCount(), requests);
    }
};

// The tests need no GUI, only an event loop for the awaited network replies.
QTEST_GUILESS_MAIN(StoreOutcomesTest)
#include "StoreOutcomesTest.moc"
