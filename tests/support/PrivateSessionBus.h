#pragma once

#include <QString>

namespace vantry::test {

/// A D-Bus session daemon of the test process's own, so tests that own a well-known name (the fake notification
/// server) can run in parallel. Make it first thing in main(), before anything touches the session bus: it points
/// DBUS_SESSION_BUS_ADDRESS at the new daemon (child processes inherit it) and stops the daemon when destroyed.
class PrivateSessionBus
{
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    /// Empty when the daemon could not be started (the inherited session bus is used then).
    const QString &address() const { return m_address; }

private:
    QString m_address;
    long long m_pid = 0;
};

} // namespace vantry::test
