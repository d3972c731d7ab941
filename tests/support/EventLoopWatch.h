#pragma once

#include "support/ThreadSchedule.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace vantry::test {

/// Measures how long the event loop goes without a turn: a fine timer notes the longest time between its ticks,
/// from the watch's start on. A call that blocks the loop shows up as one long gap. The stall is that gap less
/// the time the thread was ready to run but waited for a processor (the kernel's scheduler statistics), so a
/// machine busy with other tests does not pass for a blocked loop.
class EventLoopWatch
{
public:
    static constexpr std::chrono::milliseconds tick { 5 };

    EventLoopWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(tick);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { turn(); });
        m_lastWait = runQueueWait();
        m_sinceLastTurn.start();
        m_timer.start();
    }
    EventLoopWatch(const EventLoopWatch &) = delete;
    EventLoopWatch &operator=(const EventLoopWatch &) = delete;

    /// The longest time without a turn so far, not counting waits for a processor.
    std::chrono::milliseconds longestStall()
    {
        turn();
        return std::chrono::duration_cast<std::chrono::milliseconds>(m_longestStall);
    }
    /// The longest time without a turn so far, as the wall clock saw it.
    std::chrono::milliseconds longestGap()
    {
        turn();
        return std::chrono::duration_cast<std::chrono::milliseconds>(m_longestGap);
    }

private:
    void turn()
    {
        const std::chrono::nanoseconds gap(m_sinceLastTurn.nsecsElapsed());
        const std::chrono::nanoseconds wait = runQueueWait();
        m_longestGap = std::max(m_longestGap, gap);
        m_longestStall = std::max(m_longestStall, gap - std::min(gap, wait - m_lastWait));
        m_lastWait = wait;
        m_sinceLastTurn.restart();
    }

    std::chrono::nanoseconds runQueueWait() const { return m_schedule.now().waiting; }

    ThreadSchedule m_schedule;
    QTimer m_timer;
    QElapsedTimer m_sinceLastTurn;
    std::chrono::nanoseconds m_lastWait {};
    std::chrono::nanoseconds m_longestGap {};
    std::chrono::nanoseconds m_longestStall {};
};

} // namespace vantry::test
