#pragma once

#include <chrono>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace vantry::test {

/// The scheduler's statistics of the thread that made it (/proc/thread-self/schedstat): how long it has run on a
/// processor, and how long it was ready to run but waited for one. Both stay zero where the kernel keeps none.
class ThreadSchedule
{
public:
    struct Times
    {
        std::chrono::nanoseconds running {};
        std::chrono::nanoseconds waiting {};
    };

    ThreadSchedule()
        : m_file(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC))
    {
    }
    ~ThreadSchedule()
    {
        if (m_file >= 0)
            ::close(m_file);
    }
    ThreadSchedule(const ThreadSchedule &) = delete;
    ThreadSchedule &operator=(const ThreadSchedule &) = delete;

    Times now() const
    {
        char text[96] = {};
        if (m_file < 0 || ::pread(m_file, text, sizeof text - 1, 0) <= 0)
            return {};
        unsigned long long running = 0;
        unsigned long long waiting = 0;
        if (std::sscanf(text, "%llu %llu", &running, &waiting) != 2)
            return {};
        return { std::chrono::nanoseconds(running), std::chrono::nanoseconds(waiting) };
    }

private:
    int m_file;
};

} // namespace vantry::test
