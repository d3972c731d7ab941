#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace vantry::test {

/// Measures how long the event loop goes without a turn: a fine timer notes the longest time between its ticks,
/// from the watch's start on. A call that blocks the loop shows up as one long gap.
class EventLoopWatch
{
public:
    static constexpr std::chrono::milliseconds tick { 5 };

    EventLoopWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(tick);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer,
            [this] { m_longest = std::max(m_longest, m_sinceLastTurn.restart()); });
        m_sinceLastTurn.start();
        m_timer.start();
    }

    /// The longest time without a turn so far, the time since the last turn included.
    std::chrono::milliseconds longestGap() const
    {
        return std::chrono::milliseconds(std::max(m_longest, m_sinceLastTurn.elapsed()));
    }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceLastTurn;
    qint64 m_longest = 0;
};

} // namespace vantry::test
