#include "kit/store/StoreFixture.h"
#include "support/Await.h"

#include <QCoroTimer>
#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <limits>

using namespace vantry;
using namespace vantry::test;

namespace {

// Records every sleep into a trace shared with the fake server's requests. While `holding`, a sleep waits until
// it is released or stopped, so a test can act while the loop is known to be asleep.
class TraceClock : public ManualClock
{
public:
    QCoro::Task<void> sleep(double seconds, std::stop_token stop) override
    {
        trace.append(u"z"_qs + QString::number(seconds));
        if (!holding) {
            co_await ManualClock::sleep(seconds, stop);
            co_return;
        }
        ++held;
        while (holding && !stop.stop_requested())
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        --held;
    }

    QStringList trace;
    bool holding = false;
    int held = 0;
};

// One account with one server whose only site is deploying, so every pass reads "P s" and every poll "s".
// Adding the account (check, pass) starts the loop, as it does for the user.
struct LoopSetup
{
    LoopSetup()
    {
        fixture.clock = clock;
        FakePloiServer &ploi = fixture.ploi(u"tA"_qs);
        ploi.on("GET", "/api/servers", FakePloiServer::page(QJsonArray { serverJson(1, u"web-1"_qs) }));
        ploi.on(
            "GET", sitesPath(1), FakePloiServer::page(QJsonArray { siteJson(11, 1, u"app.test"_qs, u"deploying"_qs) }));
        QObject::connect(&ploi, &FakePloiServer::requestReceived, &ploi, [this](const FakeRequest &request) {
            clock->trace.append(request.path == "/api/servers" ? u"P"_qs : u"s"_qs);
        });
    }

    ServerStore &start(double interval)
    {
        ServerStore &store = fixture.makeStore(interval);
        idle = clock.use_count();
        await(store.addAccount(u"Agency"_qs, AccountColor::blue, u"tA"_qs));
        return store;
    }

    // The waits that ran between two of the loop's passes, each with the pass's own site fetch in front.
    QStringList completeWaits() const
    {
        QStringList result = clock->trace.join(u' ').split(u'P');
        result.removeLast(); // still running when the loop was stopped
        for (QString &segment : result)
            segment = segment.trimmed();
        return result;
    }

    int passes() const { return int(clock->trace.count(u"P"_qs)); }

    std::shared_ptr<TraceClock> clock = std::make_shared<TraceClock>();
    StoreFixture fixture;
    long idle = 0;
};

QString sleepsOf(const QString &wait)
{
    QStringList sleeps = wait.split(u' ');
    sleeps.removeIf([](const QString &token) { return !token.startsWith(u'z'); });
    return sleeps.join(u' ');
}

} // namespace

class LoopTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void schedule_data()
    {
        QTest::addColumn<double>("interval");
        QTest::addColumn<QString>("wait");
        // "s" after a sleep is a poll; the sleep that ends the wait is followed by the next pass.
        QTest::newRow("10 s waits the 30 s floor") << 10.0 << u"z15 s z15"_qs;
        QTest::newRow("30 s") << 30.0 << u"z15 s z15"_qs;
        QTest::newRow("45 s") << 45.0 << u"z15 s z15 s z15"_qs;
        QTest::newRow("50 s") << 50.0 << u"z15 s z15 s z15 s z5"_qs;
        QTest::newRow("120 s") << 120.0 << u"z15 s z15 s z15 s z15 s z15 s z15 s z15 s z15"_qs;
        QTest::newRow("not a number waits the floor") << std::numeric_limits<double>::quiet_NaN() << u"z15 s z15"_qs;
    }

    void schedule()
    {
        QFETCH(double, interval);
        QFETCH(QString, wait);
        LoopSetup setup;
        ServerStore &store = setup.start(interval);
        // Adding the account makes two passes of its own (the token check and a refresh), then the loop three.
        QTRY_VERIFY_WITH_TIMEOUT(setup.passes() >= 5, 10000);
        store.autoRefresh()->request_stop();
        // The loop's frame holds the clock: back to the idle count means the job has ended.
        QTRY_COMPARE(setup.clock.use_count(), setup.idle);

        // The loop's first pass comes before any wait.
        const QStringList &trace = setup.clock->trace;
        QCOMPARE(trace.mid(0, 5), (QStringList { u"P"_qs, u"P"_qs, u"s"_qs, u"P"_qs, u"s"_qs }));
        const QStringList waits = setup.completeWaits();
        QCOMPARE(waits.at(3), u"s "_qs + wait);
        QCOMPARE(waits.at(4), u"s "_qs + wait);
    }

    void intervalChangeRestartsTheLoop()
    {
        LoopSetup setup;
        setup.clock->holding = true;
        ServerStore &store = setup.start(120);
        QTRY_COMPARE(setup.clock->held, 1);
        const ServerStore::JobHandle first = store.autoRefresh();
        QCOMPARE(setup.clock->trace.mid(3), (QStringList { u"P"_qs, u"s"_qs, u"z15"_qs }));

        store.setRefreshInterval(120); // unchanged: nothing restarts
        QCOMPARE(store.autoRefresh(), first);
        QVERIFY(!first->stop_requested());

        setup.clock->trace.clear();
        store.setRefreshInterval(50);
        QVERIFY(first->stop_requested());
        QVERIFY(store.autoRefresh() != first);
        setup.clock->holding = false;

        QTRY_VERIFY_WITH_TIMEOUT(setup.passes() >= 3, 10000);
        store.autoRefresh()->request_stop();
        QTRY_COMPARE(setup.clock.use_count(), setup.idle);

        // The new job starts with a pass and sleeps the new schedule. The old job may still poll once after its
        // cut-short sleep, whenever its wake-up comes (or skip it when it finds the new pass running).
        const QStringList &trace = setup.clock->trace;
        const qsizetype firstPass = trace.indexOf(u"P"_qs);
        QVERIFY(firstPass <= 1);
        QVERIFY(trace.indexOf(QRegularExpression(u"z.*"_qs)) > firstPass);
        const QStringList waits = setup.completeWaits();
        const QString sleeps = u"z15 z15 z15 z5"_qs;
        QCOMPARE(sleepsOf(waits.at(1)), sleeps);
        QCOMPARE(sleepsOf(waits.at(2)), sleeps);
        const qsizetype thirdPass = trace.indexOf(u"P"_qs, trace.indexOf(u"P"_qs, firstPass + 1) + 1);
        const qsizetype polls = trace.mid(0, thirdPass).count(u"s"_qs) - 2; // minus the passes' own fetches
        QVERIFY2(polls == 6 || polls == 7, qPrintable(trace.join(u' ')));
    }

    void accountsStartAndStopTheLoop()
    {
        StoreFixture fixture;
        FakePloiServer &ploi = fixture.ploi(u"tA"_qs);
        ploi.on("GET", "/api/servers", FakePloiServer::page(QJsonArray { serverJson(1, u"web-1"_qs) }));
        ploi.on("GET", sitesPath(1), FakePloiServer::page(QJsonArray {}));
        ServerStore &store = fixture.makeStore(30);
        const long idle = fixture.clock.use_count();

        store.startAutoRefresh();
        QVERIFY(!store.autoRefresh());

        const PloiAccount added = await(store.addAccount(u"Agency"_qs, AccountColor::blue, u"tA"_qs));
        QVERIFY(store.autoRefresh());
        const int afterAdd = ploi.requestCount("GET", "/api/servers");
        QTRY_VERIFY_WITH_TIMEOUT(ploi.requestCount("GET", "/api/servers") >= afterAdd + 2, 10000);

        await(store.removeAccount(added.id));
        QVERIFY(!store.autoRefresh());
        QTRY_COMPARE(fixture.clock.use_count(), idle);
    }

    void releasedStoreEndsTheLoop()
    {
        LoopSetup setup;
        setup.clock->holding = true;
        setup.start(30);
        QTRY_COMPARE(setup.clock->held, 1);
        const int requests = setup.fixture.ploi(u"tA"_qs).requestCount();

        setup.fixture.store.reset();
        // The store's reference went with the store; the loop's goes when the loop ends.
        QTRY_COMPARE(setup.clock.use_count(), setup.idle - 1);
        QCOMPARE(setup.fixture.ploi(u"tA"_qs).requestCount(), requests);
    }
};

QTEST_GUILESS_MAIN(LoopTest)
#include "LoopTest.moc"
