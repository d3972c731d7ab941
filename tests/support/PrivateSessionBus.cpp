/*
 * Runs a dbus-daemon of its own as a child process and points this process at it. A pipe carries
 * the address the daemon prints back to the parent, which reads up to the first newline and
 * exports it. The destructor stops the daemon and reaps it.
 */
#include "support/PrivateSessionBus.h"

#include <QByteArray>

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantry::test {

PrivateSessionBus::PrivateSessionBus()
{
    int fds[2];
    // When the pipe or fork fails, the address stays empty and nothing is exported.
    if (pipe(fds) != 0)
        return;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return;
    }
    if (pid == 0) {
        // The daemon ends with the test process, even when the test crashes or is killed.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        // The pipe's write end survives exec, so the daemon writes its address to that descriptor.
        const QByteArray printAddress = "--print-address=" + QByteArray::number(fds[1]);
        execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", printAddress.constData(),
            static_cast<char *>(nullptr));
        // Reached only when exec fails. The parent then reads end-of-file and keeps an empty
        // address.
        _exit(127);
    }
    // The parent closes its own write end, so the read loop ends if the daemon exits without
    // printing.
    close(fds[1]);
    m_pid = pid;
    // The daemon prints its address once it listens.
    QByteArray address;
    char buffer[256];
    ssize_t count = 0;
    while (!address.contains('\n') && (count = read(fds[0], buffer, sizeof buffer)) > 0)
        address.append(buffer, count);
    close(fds[0]);
    m_address = QString::fromUtf8(address.trimmed());
    if (!m_address.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
}

PrivateSessionBus::~PrivateSessionBus()
{
    if (m_pid > 0) {
        ::kill(pid_t(m_pid), SIGTERM);
        waitpid(pid_t(m_pid), nullptr, 0);
    }
}

} // namespace vantry::test
