/*
 * Checks Clock::system()->sleep against the wall clock. A short sleep lasts its length, and a stop
 * request ends a long one early. A stop already made, or zero, negative or NaN seconds, gives a
 * finished task at once. timeSleep runs one sleep inside a local event loop capped at 5 s and
 * reports the time taken.
 */
#include "kit/store/Clock.h"
#include "support/SleepClock.h"

#include <QCoroTimer>
#include <QTest>
#include <QTimer>

#include <cmath>

using namespace vantry;

namespace {

struct Took
{
    qint64 ms = -1; ///< by the wall clock; -1 when the sleep did not end in 5 s
    qint64 sleptMs = -1; ///< of it, with the thread asleep: a busy machine lengthens the rest
};

// Runs one sleep of the real clock and returns how long it took.
Took timeSleep(double seconds, std::stop_source *stopAfter20ms = nullptr)
{
    // done lets exec be skipped when the sleep finished first, since a quit() called before exec()
    // would not end the loop.
    bool done = false;
    QEventLoop loop;
    test::SleepClock elapsed;
    elapsed.start();
    std::stop_source source;
    // A copied stop_source shares its stop state, so the timer's request_stop below also stops the
    // caller's source.
    if (stopAfter20ms)
        source = *stopAfter20ms;
    auto run = [&]() -> QCoro::Task<void> {
        co_await Clock::system()->sleep(seconds, source.get_token());
        done = true;
        loop.quit();
    };
    QCoro::Task<void> task = run();
    if (stopAfter20ms)
        QTimer::singleShot(20, [&source] { source.request_stop(); });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    if (!done)
        loop.exec();
    // Still not done when the 5 s cap fired, so both fields stay -1.
    if (!done)
        return {};
    return { elapsed.elapsedMs(), elapsed.sleptMs() };
}

} // namespace

class ClockTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sleepLastsItsDuration()
    {
        const Took took = timeSleep(0.05);
        QVERIFY2(took.ms >= 49 && took.sleptMs < 500,
            qPrintable(QStringLiteral("%1 ms, %2 ms of it asleep").arg(took.ms).arg(took.sleptMs)));
    }

    void stopEndsASleepEarly()
    {
        std::stop_source stop;
        // A 30 s sleep stopped after 20 ms must end inside the 5 s cap; took.ms is -1 otherwise.
        const Took took = timeSleep(30, &stop);
        QVERIFY2(took.ms >= 0 && took.sleptMs < 500,
            qPrintable(QStringLiteral("%1 ms, %2 ms of it asleep").arg(took.ms).arg(took.sleptMs)));
    }

    void nothingToWaitForReturnsAtOnce_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("stopped");
        QTest::newRow("already stopped") << 30.0 << true;
        QTest::newRow("zero") << 0.0 << false;
        QTest::newRow("negative") << -5.0 << false;
        QTest::newRow("not a number") << std::nan("") << false;
    }
    void nothingToWaitForReturnsAtOnce()
    {
        QFETCH(double, seconds);
        QFETCH(bool, stopped);
        std::stop_source source;
        if (stopped)
            source.request_stop();
        QCoro::Task<void> sleep = Clock::system()->sleep(seconds, source.get_token());
        // Ready at once: with nothing to wait for, the sleep never suspends.
        QVERIFY(sleep.isReady());
    }
};

QTEST_GUILESS_MAIN(ClockTest)
#include "ClockTest.moc"
