#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace vantry::test {

/// Measures how long the thread that made it slept: the wall-clock time since start() less the time the thread ran
/// and the time it was ready to run but waited for a processor (the kernel's scheduler statistics). A thread held
/// back by a timer or a reply sleeps; one slowed down only by a machine busy with other work does not. Where the
/// statistics are not kept, sleeping is all of the wall-clock time.
class SleepClock
{
public:
    SleepClock()
        : m_schedstat(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC))
    {
    }
    ~SleepClock()
    {
        if (m_schedstat >= 0)
            ::close(m_schedstat);
    }
    SleepClock(const SleepClock &) = delete;
    SleepClock &operator=(const SleepClock &) = delete;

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
    // The first two fields of schedstat: nanoseconds on a processor, and nanoseconds runnable on a run queue.
    std::chrono::nanoseconds busy() const
    {
        char text[96] = {};
        if (m_schedstat < 0 || ::pread(m_schedstat, text, sizeof text - 1, 0) <= 0)
            return {};
        unsigned long long running = 0;
        unsigned long long waiting = 0;
        if (std::sscanf(text, "%llu %llu", &running, &waiting) != 2)
            return {};
        return std::chrono::nanoseconds(running + waiting);
    }

    int m_schedstat;
    QElapsedTimer m_wall;
    std::chrono::nanoseconds m_busyAtStart {};
};

} // namespace vantry::test
