#include "support/PrivateSessionBus.h"

#include <QByteArray>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace vantry::test {

PrivateSessionBus::PrivateSessionBus()
{
    // --fork returns once the daemon listens; it prints its address and its pid on two lines.
    FILE *out = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
    if (!out)
        return;
    char address[1024] = {};
    char pid[64] = {};
    const bool read = fgets(address, sizeof address, out) && fgets(pid, sizeof pid, out);
    pclose(out);
    if (!read)
        return;
    m_address = QString::fromUtf8(QByteArray(address).trimmed());
    m_pid = QByteArray(pid).trimmed().toLongLong();
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
}

PrivateSessionBus::~PrivateSessionBus()
{
    if (m_pid > 0)
        ::kill(pid_t(m_pid), SIGTERM);
}

} // namespace vantry::test
