#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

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
        : m_schedstat(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC))
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(tick);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { turn(); });
        m_lastWait = runQueueWait();
        m_sinceLastTurn.start();
        m_timer.start();
    }
    ~EventLoopWatch()
    {
        if (m_schedstat >= 0)
            ::close(m_schedstat);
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

    // The second field of schedstat: nanoseconds spent runnable on a run queue. Zero where it is not kept.
    std::chrono::nanoseconds runQueueWait() const
    {
        char text[96] = {};
        if (m_schedstat < 0 || ::pread(m_schedstat, text, sizeof text - 1, 0) <= 0)
            return {};
        unsigned long long running = 0;
        unsigned long long waiting = 0;
        if (std::sscanf(text, "%llu %llu", &running, &waiting) != 2)
            return {};
        return std::chrono::nanoseconds(waiting);
    }

    int m_schedstat;
    QTimer m_timer;
    QElapsedTimer m_sinceLastTurn;
    std::chrono::nanoseconds m_lastWait {};
    std::chrono::nanoseconds m_longestGap {};
    std::chrono::nanoseconds m_longestStall {};
};

} // namespace vantry::test
