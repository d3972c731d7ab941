#pragma once

#include "support/ThreadSchedule.h"

#include <QElapsedTimer>

#include <algorithm>
#include <chrono>

namespace vantry::test {

/// Measures how long the thread that made it slept: the wall-clock time since start() less the time the thread ran
/// and the time it was ready to run but waited for a processor (the kernel's scheduler statistics). A thread held
/// back by a timer or a reply sleeps; one slowed down only by a machine busy with other work does not. Where the
/// statistics are not kept, sleeping is all of the wall-clock time.
class SleepClock
{
public:
    void start()
    {
        m_wall.start();
        m_busyAtStart = busy();
    }
    qint64 elapsedMs() const { return m_wall.elapsed(); }
    /// Milliseconds slept since start().
    qint64 sleptMs() const
    {
        const std::chrono::nanoseconds wall(m_wall.nsecsElapsed());
        const std::chrono::nanoseconds busyTime = busy() - m_busyAtStart;
        return std::chrono::duration_cast<std::chrono::milliseconds>(wall - std::min(wall, busyTime)).count();
    }

private:
    std::chrono::nanoseconds busy() const
    {
        const ThreadSchedule::Times times = m_schedule.now();
        return times.running + times.waiting;
    }

    ThreadSchedule m_schedule;
    QElapsedTimer m_wall;
    std::chrono::nanoseconds m_busyAtStart {};
};

} // namespace vantry::test
