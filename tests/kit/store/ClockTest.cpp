#include "kit/store/Clock.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <cmath>

using namespace vantry;

namespace {

// Runs one sleep of the real clock and returns how long it took in milliseconds, or -1 when it did not end in 5 s.
qint64 timeSleep(double seconds, std::stop_source *stopAfter20ms = nullptr)
{
    bool done = false;
    QEventLoop loop;
    QElapsedTimer elapsed;
    elapsed.start();
    std::stop_source source;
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
    return done ? elapsed.elapsed() : -1;
}

} // namespace

class ClockTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sleepLastsItsDuration()
    {
        const qint64 ms = timeSleep(0.05);
        QVERIFY2(ms >= 49 && ms < 1000, qPrintable(QString::number(ms)));
    }

    void stopEndsASleepEarly()
    {
        std::stop_source stop;
        const qint64 ms = timeSleep(30, &stop);
        QVERIFY2(ms >= 0 && ms < 1000, qPrintable(QString::number(ms)));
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
        QVERIFY(sleep.isReady());
    }
};

QTEST_GUILESS_MAIN(ClockTest)
#include "ClockTest.moc"
