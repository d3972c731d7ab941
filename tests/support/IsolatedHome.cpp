// Linked into every test executable: before main() runs, the process gets a throwaway HOME and XDG configuration,
// data, cache and runtime folders of its own, however it was started (scripts/test, plain ctest or by hand), so no
// test can read or write the user's settings, autostart entries, caches or runtime files. Started by hand outside a
// private session, it also gets a session bus of its own: the desktop's would reach the user's keyring.

#include "support/PrivateSessionBus.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

class IsolatedHome
{
public:
    IsolatedHome()
    {
        if (!m_root.isValid()) {
            std::fprintf(stderr, "No throwaway home folder: %s\n", qPrintable(m_root.errorString()));
            std::exit(1);
        }
        use("HOME", u"home"_qs);
        use("XDG_CONFIG_HOME", u"home/.config"_qs);
        use("XDG_DATA_HOME", u"home/.local/share"_qs);
        use("XDG_CACHE_HOME", u"home/.cache"_qs);
        const QString runtime = use("XDG_RUNTIME_DIR", u"runtime"_qs);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (qEnvironmentVariableIsEmpty("VANTRY_TEST_SESSION")) {
            m_bus.emplace();
            // Without a daemon of its own the test gets no bus at all rather than the desktop's.
            if (m_bus->address().isEmpty())
                qputenv("DBUS_SESSION_BUS_ADDRESS", QFile::encodeName(u"unix:path="_qs + runtime + u"/no-bus"_qs));
        }
    }

private:
    QString use(const char *variable, const QString &relativePath)
    {
        const QString path = m_root.filePath(relativePath);
        QDir().mkpath(path);
        qputenv(variable, QFile::encodeName(path));
        return path;
    }

    QTemporaryDir m_root;
    // Stopped before the folders go.
    std::optional<vantry::test::PrivateSessionBus> m_bus;
};

// Built before main() and removed, with everything the test left in it, after main() returns.
const IsolatedHome isolatedHome;

} // namespace
