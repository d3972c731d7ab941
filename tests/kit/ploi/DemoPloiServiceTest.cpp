/*
 * Tests DemoPloiService, which answers server, site, deployment and log requests from DemoData and
 * simulates deploys. Its constructor takes an optional set of listed server IDs and a deploy
 * length in seconds. TestClock shares one QDateTime between the test and the service's Clock, so
 * advancing it moves the service's notion of now. failure turns a task into the PloiAPIError it
 * throws, or nullopt. Each test builds a fresh service because state such as listing counts and
 * started deploys lives per instance.
 */
#include "kit/ploi/DemoData.h"
#include "kit/ploi/DemoPloiService.h"
#include "kit/ploi/LogExcerpt.h"
#include "kit/ploi/PloiAPIError.h"
#include "support/Await.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <atomic>

#include <memory>

using namespace vantry;
using vantry::test::await;

namespace {

// A hand-moved wall clock shared with the service under test.
struct TestClock
{
    // The time lives behind a shared_ptr, so every Clock handed out sees later advance calls.
    std::shared_ptr<QDateTime> now = std::make_shared<QDateTime>(QDate(2026, 11, 15), QTime(9, 0), Qt::UTC);

    DemoPloiService::Clock function() const
    {
        // The lambda captures the pointer, not the time, so it reads the current value on each
        // call.
        return [now = now] { return *now; };
    }
    // Fractional seconds become milliseconds, for example 9.999 gives 9999 ms.
    void advance(double seconds) { *now = now->addMSecs(qint64(seconds * 1000)); }
};

template<typename T>
std::optional<PloiAPIError> failure(QCoro::Task<T> task)
{
    try {
        // The result is discarded because only a throw matters. Exceptions other than PloiAPIError
        // propagate to the test.
        await(std::move(task));
    } catch (const PloiAPIError &error) {
        return error;
    }
    return std::nullopt;
}

// This looks the site up through a full sites listing and returns nullopt when the ID is absent.
// Callers dereference the result directly.
std::optional<Site> siteNamed(DemoPloiService &demo, qint64 serverID, qint64 siteID)
{
    for (const Site &site : await(demo.sites(serverID)))
        if (site.id == siteID)
            return site;
    return std::nullopt;
}

QStringList ids(const QList<Deployment> &deployments)
{
    QStringList list;
    for (const Deployment &d : deployments)
        list << d.id;
    return list;
}

} // namespace

class DemoPloiServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reachabilityOverListings()
    {
        // With nullopt every server is listed, while a set restricts the listing to those IDs. The
        // 10 is the deploy length.
        DemoPloiService all(std::nullopt, 10);
        DemoPloiService acme(QSet<qint64>{102}, 10);
        QStringList worker;
        // Over seven listings, server 103 reads unreachable for listings 1–3, active for 4–5 and
        // unreachable for 6–7.
        for (int listing = 1; listing <= 7; ++listing) {
            const QList<Server> servers = await(all.servers());
            QCOMPARE(servers.size(), 3);
            QCOMPARE(servers[0].id, 101);
            QCOMPARE(servers[2].id, 103);
            worker << servers[2].status.title();
            if (listing <= 3)
                QCOMPARE(await(acme.servers()).size(), 1); // each instance counts its own listings
        }
        QCOMPARE(worker, (QStringList{u"Unreachable"_qs, u"Unreachable"_qs, u"Unreachable"_qs, u"Active"_qs,
                                      u"Active"_qs, u"Unreachable"_qs, u"Unreachable"_qs}));
        DemoPloiService personal(QSet<qint64>{101, 103}, 10);
        const QList<Server> listed = await(personal.servers());
        QCOMPARE(listed.size(), 2);
        // Listing order follows server IDs, so 103 comes second after 101.
        QCOMPARE(listed[1].id, 103);
    }

    void sitesPerServer_data()
    {
        QTest::addColumn<qint64>("serverID");
        QTest::addColumn<QList<qint64>>("siteIDs");
        QTest::newRow("101") << qint64(101) << QList<qint64>{1, 2, 3};
        QTest::newRow("102") << qint64(102) << QList<qint64>{4, 5};
        QTest::newRow("103") << qint64(103) << QList<qint64>{6};
        // An unknown server ID gets site 6, with serverID set to the requested ID as the loop
        // checks.
        QTest::newRow("any other") << qint64(999) << QList<qint64>{6};
    }

    void sitesPerServer()
    {
        QFETCH(qint64, serverID);
        QFETCH(QList<qint64>, siteIDs);
        DemoPloiService acmeOnly(QSet<qint64>{102}, 10); // lists only 102, answers sites for any server
        QList<qint64> listed;
        for (const Site &site : await(acmeOnly.sites(serverID))) {
            listed << site.id;
            QCOMPARE(site.serverID, serverID);
        }
        QCOMPARE(listed, siteIDs);
    }

    void deployCycle_data()
    {
        QTest::addColumn<qint64>("serverID");
        QTest::addColumn<qint64>("siteID");
        QTest::addColumn<int>("finishedStatus");
        QTest::addColumn<int>("records");
        // The records column is the number of earlier deployments the site already has before this
        // deploy.
        QTest::newRow("site 1 succeeds") << qint64(101) << qint64(1) << int(SiteStatus::active) << 6;
        QTest::newRow("site 4 fails") << qint64(102) << qint64(4) << int(SiteStatus::deployFailed) << 3;
        QTest::newRow("site 3, no history") << qint64(101) << qint64(3) << int(SiteStatus::active) << 0;
    }

    void deployCycle()
    {
        QFETCH(qint64, serverID);
        QFETCH(qint64, siteID);
        QFETCH(int, finishedStatus);
        QFETCH(int, records);
        TestClock clock;
        DemoPloiService demo(std::nullopt, 10, clock.function());
        // The site is captured before the deploy, so expectations are derived from its unchanged
        // state.
        const Site canned = *siteNamed(demo, serverID, siteID);
        clock.advance(30);

        const DeployStart start = await(demo.deploy(serverID, siteID));
        const QDateTime deployedAt = *clock.now;
        // A started deploy's ID has the form "demo-<siteID>-started", for example
        // "demo-4-started".
        const QString id = u"demo-%1-started"_qs.arg(siteID);
        QCOMPARE(start, (DeployStart{u"Site has been queued for deployment"_qs, id}));

        // Running: listed as deploying with the canned time; its record exists but is not listed and has no log.
        clock.advance(9.999);
        QCOMPARE(*siteNamed(demo, serverID, siteID), canned.withDeployState(SiteStatus::deploying, canned.lastDeployAt));
        // The count stays at the earlier records because the running deploy is not listed.
        QCOMPARE(await(demo.deployments(serverID, siteID, 10)).size(), records);
        QCOMPARE(await(demo.deployment(serverID, siteID, id)), (Deployment{.id = id, .status = DeploymentStatus::deploying}));
        QCOMPARE(failure(demo.deployLog(serverID, siteID, id)), PloiAPIError::makeServer(404));

        // Finished after exactly the duration.
        clock.advance(0.001);
        const bool fails = finishedStatus == SiteStatus::deployFailed;
        // lastDeployAt becomes start plus length, that is 30 s + 10 s after the clock's start.
        QCOMPARE(*siteNamed(demo, serverID, siteID),
                 canned.withDeployState(SiteStatus::Case(finishedStatus), deployedAt.addSecs(10)));
        const QList<Deployment> listed = await(demo.deployments(serverID, siteID, 10));
        // The finished record is added in front, newest first.
        QCOMPARE(listed.size(), records + 1);
        const Deployment finished{.id = id,
                                  .status = fails ? DeploymentStatus::failed : DeploymentStatus::success,
                                  .commitHash = DemoData::startedCommitHash,
                                  .commitMessage = DemoData::startedCommitMessage,
                                  .source = u"API"_qs,
                                  .createdAt = deployedAt};
        QCOMPARE(listed.first(), finished);
        QCOMPARE(await(demo.deployment(serverID, siteID, id)), finished);
        QCOMPARE(await(demo.deployLog(serverID, siteID, id)), fails ? DemoData::failingLog() : DemoData::passingLog());

        // A new deploy starts the cycle again and hides the finished record.
        clock.advance(60);
        await(demo.deploy(serverID, siteID));
        QCOMPARE(siteNamed(demo, serverID, siteID)->status, SiteStatus(SiteStatus::deploying));
        // After the restart the finished record is hidden again, so the count drops back.
        QCOMPARE(await(demo.deployments(serverID, siteID, 10)).size(), records);
    }

    void otherSitesUntouchedByADeploy()
    {
        DemoPloiService demo(std::nullopt, 10);
        const QList<Site> before = await(demo.sites(101));
        await(demo.deploy(102, 4));
        // Comparing whole lists proves a deploy on server 102 changes no site of 101.
        QCOMPARE(await(demo.sites(101)), before);
        QCOMPARE(before[1].status, SiteStatus(SiteStatus::deploying)); // site 2 deploys without a started deploy
    }

    void deploymentLists_data()
    {
        QTest::addColumn<qint64>("siteID");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QStringList>("ids");
        // Records are listed newest first, from demo-1-6 down to demo-1-1.
        QTest::newRow("site 1, 10") << qint64(1) << qint64(10)
                                    << QStringList{u"demo-1-6"_qs, u"demo-1-5"_qs, u"demo-1-4"_qs, u"demo-1-3"_qs,
                                                   u"demo-1-2"_qs, u"demo-1-1"_qs};
        QTest::newRow("site 1, 1") << qint64(1) << qint64(1) << QStringList{u"demo-1-6"_qs};
        QTest::newRow("site 3") << qint64(3) << qint64(10) << QStringList();
        QTest::newRow("site 6") << qint64(6) << qint64(10) << QStringList{u"demo-6-1"_qs};
        // Zero and negative limits both give an empty list rather than every record.
        QTest::newRow("zero") << qint64(2) << qint64(0) << QStringList();
        QTest::newRow("negative") << qint64(2) << qint64(-1) << QStringList();
    }

    void deploymentLists()
    {
        QFETCH(qint64, siteID);
        QFETCH(qint64, limit);
        QFETCH(QStringList, ids);
        DemoPloiService demo(std::nullopt, 10);
        const QList<Deployment> listed = await(demo.deployments(101, siteID, limit));
        QCOMPARE(::ids(listed), ids);
        // Every listed record carries a creation time.
        for (const Deployment &d : listed)
            QCOMPARE(d.createdAt.has_value(), true);
    }

    void logs_data()
    {
        QTest::addColumn<qint64>("siteID");
        QTest::addColumn<QString>("deploymentID");
        QTest::addColumn<QString>("log"); // "404" for none
        // demo-2-1 is cancelled: its record exists but it has no log, which is why logs() skips
        // the record check for site 2.
        QTest::newRow("cancelled") << qint64(2) << u"demo-2-1"_qs << u"404"_qs;
        QTest::newRow("long") << qint64(2) << u"demo-2-2"_qs << u"long"_qs;
        QTest::newRow("site 2 newest") << qint64(2) << u"demo-2-3"_qs << u"passing"_qs;
        QTest::newRow("site 4 newest") << qint64(4) << u"demo-4-3"_qs << u"failing"_qs;
        QTest::newRow("site 1 failed") << qint64(1) << u"demo-1-4"_qs << u"failing"_qs;
        QTest::newRow("site 1 newest") << qint64(1) << u"demo-1-6"_qs << u"passing"_qs;
        QTest::newRow("site 3") << qint64(3) << u"demo-3-1"_qs << u"404"_qs;
        // IDs are per site, so site 1 cannot fetch site 2's record.
        QTest::newRow("another site's id") << qint64(1) << u"demo-2-2"_qs << u"404"_qs;
        // The started ID only exists after a deploy on this instance.
        QTest::newRow("never started") << qint64(1) << u"demo-1-started"_qs << u"404"_qs;
        QTest::newRow("unknown") << qint64(1) << u"42"_qs << u"404"_qs;
    }

    void logs()
    {
        QFETCH(qint64, siteID);
        QFETCH(QString, deploymentID);
        QFETCH(QString, log);
        DemoPloiService demo(std::nullopt, 10);
        if (log == u"404"_qs) {
            QCOMPARE(failure(demo.deployLog(101, siteID, deploymentID)), PloiAPIError::makeServer(404));
            if (siteID != 2) // the cancelled record exists, only its log does not
                QCOMPARE(failure(demo.deployment(101, siteID, deploymentID)), PloiAPIError::makeServer(404));
            return;
        }
        // This maps the row's keyword to the canned log text.
        const QString expected = log == u"long"_qs ? DemoData::longLog()
            : log == u"failing"_qs                 ? DemoData::failingLog()
                                                   : DemoData::passingLog();
        QCOMPARE(await(demo.deployLog(101, siteID, deploymentID)), expected);
        QCOMPARE(await(demo.deployment(101, siteID, deploymentID)).id, deploymentID);
    }

    void cannedLogs()
    {
        // Exact counts and line positions pin the layout of the canned logs.
        const QStringList passing = DemoData::passingLog().split(u'\n');
        QCOMPARE(passing.size(), 29);
        QCOMPARE(passing.last(), u"Application deployed!"_qs);
        QCOMPARE(passing[22], u"  config .............................................. 18.42ms DONE"_qs);

        const QStringList failing = DemoData::failingLog().split(u'\n');
        QCOMPARE(failing.size(), 34);
        QCOMPARE(failing.last(), u"Script exited with code 1. Deployment failed."_qs);
        // The diffstat bars of both changed files start at column 52.
        QCOMPARE(failing[5].indexOf(u"| 23 +++++++++++------"_qs), 52);
        QCOMPARE(failing[6].indexOf(u"| 31 ++++++++++++++++++++++"_qs), 52);
        QVERIFY(failing[6].startsWith(u" database/migrations/2026_11_15_"_qs));
        QCOMPARE(failing[21].size(), 74);
        QVERIFY(failing[21].endsWith(u" 12.81ms FAIL"_qs));
        QCOMPARE(failing[31], failing[25]);
        QCOMPARE(failing[1], passing[1]);
        // The failure banner of the demo shows the failed migration and the database error.
        const auto excerpt = LogExcerpt::extract(DemoData::failingLog());
        // The excerpt's first line keeps the failing migration's timing, and its second line names
        // where the database error arose.
        QVERIFY(excerpt);
        QCOMPARE(excerpt->lines.size(), 3);
        QVERIFY(excerpt->lines[0].endsWith(u" \u2026 12.81ms FAIL"_qs));
        QCOMPARE(excerpt->lines[1], u"In Connection.php line 825:"_qs);

        const QStringList longLog = DemoData::longLog().split(u'\n');
        QCOMPARE(longLog.size(), 1895);
        QCOMPARE(longLog[3], u"  - Downloading acme-vendor-1/framework-package-1 (v6.1.12)"_qs);
        QCOMPARE(longLog[643 + 36], u"  - Installing acme-vendor-0/framework-package-37 (v7.2.12): Extracting archive"_qs);
        const int firstChunk = 3 + 640 + 640 + 6;
        QCOMPARE(longLog[firstChunk],
                 u"\u2139 \u2502 \u251C\u2500 public/build/assets/chunk-1eef.js \u2500\u2500\u2500 1.12 kB \u2502 gzip: "
                 u"1.11 kB \u2502 map: 1.14 kB \u2502 imports: 1 \u2714"_qs);
        // There are 600 chunk lines, so the last sits at firstChunk + 599.
        QVERIFY(longLog[firstChunk + 599].startsWith(u"\u2139 \u2502 \u2514\u2500 public/build/assets/chunk-488028.js"_qs));
        QVERIFY(longLog[firstChunk + 599].endsWith(u"60.02 kB \u2502 gzip: 0.01 kB \u2502 map: 40.04 kB \u2502 imports: 0 \u2714"_qs));
        QCOMPARE(longLog.last(), u"Application deployed!"_qs);
        // The same address on both calls shows longLog returns one object built once.
        QCOMPARE(&DemoData::longLog(), &DemoData::longLog());
        // Digest of the same log built independently from its recipe.
        QCOMPARE(QCryptographicHash::hash(DemoData::longLog().toUtf8(), QCryptographicHash::Sha256).toHex(),
                 QByteArray("44c4db8182076591512343b89c77e490bb8bbeae0155240ff3ee572879b04706"));
    }

    void restartTakesASecond_data()
    {
        QTest::addColumn<qint64>("serverID");
        QTest::addColumn<bool>("refused");
        QTest::newRow("103 refused") << qint64(103) << true;
        QTest::newRow("101 restarts") << qint64(101) << false;
    }

    void restartTakesASecond()
    {
        QFETCH(qint64, serverID);
        QFETCH(bool, refused);
        DemoPloiService demo(std::nullopt, 10);
        QElapsedTimer elapsed;
        elapsed.start();
        // Both rows take at least a second, whether the restart is refused or carried out.
        const auto error = failure(demo.restartService(ServerService::mysql, serverID));
        QVERIFY(elapsed.elapsed() >= 1000);
        // Server 103 refuses the restart with a forbidden error that carries this text.
        if (refused)
            QCOMPARE(error, PloiAPIError::makeForbidden(u"This action is unauthorized. Missing scope: Manage servers"_qs));
        else
            QCOMPARE(error, std::nullopt);
    }

    // Site listings come from worker threads while deploys start on the main thread.
    void listingsFromOtherThreads()
    {
        // A deploy length of 0 makes each deploy finish as soon as it starts.
        DemoPloiService demo(std::nullopt, 0);
        std::atomic<bool> stop{false};
        std::vector<std::unique_ptr<QThread>> workers;
        for (int w = 0; w < 4; ++w) {
            // The lambda captures demo and stop by reference. Each worker loops until stop is set,
            // cycling through servers 101 to 103.
            workers.emplace_back(QThread::create([&] {
                for (int i = 0; !stop; ++i) {
                    test::await(demo.sites(101 + i % 3));
                    test::await(demo.servers());
                }
            }));
            workers.back()->start();
        }
        // Most of these IDs are not sites of 101, yet each deploy still completes without
        // throwing.
        for (qint64 siteID = 1; siteID <= 20000; ++siteID)
            await(demo.deploy(101, siteID));
        stop = true;
        for (auto &worker : workers)
            QVERIFY(worker->wait(20000));
        const QList<Site> sites = await(demo.sites(101));
        QCOMPARE(sites[1].status, SiteStatus(SiteStatus::active)); // a zero-length deploy has finished at once
    }

    void rebootMessage()
    {
        DemoPloiService demo(std::nullopt, 10);
        // A reboot answers with this fixed message.
        QCOMPARE(await(demo.rebootServer(101)), u"Server is now rebooting"_qs);
    }
};

QTEST_GUILESS_MAIN(DemoPloiServiceTest)
#include "DemoPloiServiceTest.moc"
