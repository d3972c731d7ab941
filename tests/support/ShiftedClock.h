#pragma once

#include "kit/store/Clock.h"

#include <memory>

namespace vantry {

/// The real clock with now() moved on by whatever a test adds: the words "18 minutes ago" move on at once, while
/// sleeps still take real time, so a running refresh loop keeps its pace.
class ShiftedClock : public Clock
{
public:
    QDateTime now() const override { return m_real->now().addMSecs(m_shift); }
    QCoro::Task<void> sleep(double seconds, std::stop_token stop) override { return m_real->sleep(seconds, stop); }

    void advance(qint64 seconds) { m_shift += seconds * 1000; }

private:
    std::shared_ptr<Clock> m_real = Clock::system();
    qint64 m_shift = 0;
};

} // namespace vantry
