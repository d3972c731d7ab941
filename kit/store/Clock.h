#pragma once

#include <QCoroTask>
#include <QDateTime>

#include <memory>
#include <stop_token>

namespace vantry {

/**
 * The store's source of time, injectable so the refresh loop, rate-limit pauses and reachability times can be
 * tested in accelerated time.
 *
 * - now(): the wall-clock time stamped on `lastUpdated`, compared with `pausedUntil` and handed to the server
 *   watches.
 * - sleep(): waits `seconds` against a monotonic deadline (taken when it is called) that keeps running while the
 *   computer is suspended, so a deadline passed during suspend ends the sleep on wake. It always resumes from the
 *   event loop (never synchronously inside the call), ends early and without an error once `stop` is requested,
 *   and returns at once for a stop already requested, a zero, negative or NaN duration.
 *
 * A test clock typically returns a settable now() and, in sleep(), advances now() by `seconds` and resumes on the
 * next event-loop turn, so a 120 s wait takes milliseconds.
 */
class Clock
{
public:
    virtual ~Clock() = default;

    virtual QDateTime now() const = 0;
    virtual QCoro::Task<void> sleep(double seconds, std::stop_token stop = {}) = 0;

    /// The real clock: QDateTime::currentDateTimeUtc() and a CLOCK_BOOTTIME timer. Shared, stateless.
    static std::shared_ptr<Clock> system();
};

} // namespace vantry
