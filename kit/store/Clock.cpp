#include "kit/store/Clock.h"

#include <QSocketNotifier>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <cmath>
#include <ctime>

#include <sys/timerfd.h>
#include <unistd.h>

namespace vantry {

namespace {

// A one-shot timer on CLOCK_BOOTTIME: unlike Qt's timers it keeps counting while the machine is suspended.
class BootTimer
{
public:
    explicit BootTimer(double seconds) : m_fd(::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC))
    {
        if (m_fd < 0)
            return;
        const double whole = std::floor(seconds);
        itimerspec timing{};
        timing.it_value.tv_sec = time_t(whole);
        timing.it_value.tv_nsec = long((seconds - whole) * 1e9);
        if (timing.it_value.tv_sec == 0 && timing.it_value.tv_nsec == 0)
            timing.it_value.tv_nsec = 1; // zero would disarm the timer
        if (::timerfd_settime(m_fd, 0, &timing, nullptr) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~BootTimer()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    BootTimer(const BootTimer &) = delete;
    BootTimer &operator=(const BootTimer &) = delete;

    int fd() const { return m_fd; }

    // Makes the timer expire right away; safe from any thread.
    void fireNow() const
    {
        itimerspec timing{};
        timing.it_value.tv_nsec = 1;
        ::timerfd_settime(m_fd, 0, &timing, nullptr);
    }

private:
    int m_fd = -1;
};

// Waits for the next emission of a signal and resumes from the event loop, outside the emission, because the
// resumed coroutine destroys the sender. (QCoro's signal awaiter mishandles signals with a private tag.)
template <typename Sender, typename Signal>
class NextEmission
{
public:
    NextEmission(Sender *sender, Signal signal) : m_sender(sender), m_signal(signal) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> awaiting)
    {
        m_connection = QObject::connect(m_sender, m_signal, m_sender, [this, awaiting] {
            QObject::disconnect(m_connection);
            QTimer::singleShot(0, [awaiting] { awaiting.resume(); });
        });
    }
    void await_resume() const noexcept {}

private:
    Sender *m_sender;
    Signal m_signal;
    QMetaObject::Connection m_connection;
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }

    QCoro::Task<void> sleep(double seconds, std::stop_token stop) override
    {
        if (stop.stop_requested() || !(seconds > 0))
            co_return;
        // Very long or infinite waits are capped; the caller's loop decides what a wait means.
        seconds = std::min(seconds, 365.0 * 24 * 3600);
        BootTimer timer(seconds);
        if (timer.fd() >= 0) {
            QSocketNotifier notifier(timer.fd(), QSocketNotifier::Read);
            const std::stop_callback wake(stop, [&timer] { timer.fireNow(); });
            NextEmission expired(&notifier, &QSocketNotifier::activated);
            co_await expired;
            co_return;
        }
        // No timerfd: a precise Qt timer, which pauses during suspend.
        QTimer fallback;
        fallback.setSingleShot(true);
        fallback.setTimerType(Qt::PreciseTimer);
        fallback.start(std::chrono::milliseconds(qint64(std::ceil(seconds * 1000))));
        const std::stop_callback wake(stop, [&fallback] {
            QMetaObject::invokeMethod(&fallback, [&fallback] { fallback.start(0); }, Qt::QueuedConnection);
        });
        NextEmission timedOut(&fallback, &QTimer::timeout);
        co_await timedOut;
    }
};

} // namespace

std::shared_ptr<Clock> Clock::system()
{
    static const std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}

} // namespace vantry
