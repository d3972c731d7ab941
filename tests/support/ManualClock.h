#pragma once

#include "kit/store/Clock.h"

#include <QCoroTimer>
#include <QDateTime>
#include <QList>
#include <QTimeZone>

#include <chrono>
#include <cmath>

namespace vantry {

/// A clock for tests: now() moves only when told to, and sleep() takes no real time. Each sleep is recorded,
/// resumes on the next event-loop turn and advances now() by its full length (a stop ends it without advancing).
class ManualClock : public Clock
{
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC))
        : m_now(std::move(start))
    {
    }

    QDateTime now() const override { return m_now; }
    void setNow(const QDateTime &time) { m_now = time; }
    void advance(double seconds) { m_now = m_now.addMSecs(qint64(std::llround(seconds * 1000))); }

    QCoro::Task<void> sleep(double seconds, std::stop_token stop) override
    {
        m_sleeps.append(seconds);
        if (stop.stop_requested() || !(seconds > 0))
            co_return;
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!stop.stop_requested())
            advance(seconds);
    }

    /// The durations asked of sleep(), in order.
    const QList<double> &sleeps() const { return m_sleeps; }

private:
    QDateTime m_now;
    QList<double> m_sleeps;
};

} // namespace vantry
