#pragma once

#include "support/ChildProcess.h"
#include "support/X11Desktop.h"
#include "support/X11WindowWatch.h"

#include <QFile>
#include <QTemporaryDir>

namespace vantry::test {

/// One start of the real application without a tray on a desktop: what the X server showed of its window, and
/// what the application logged about it.
struct TraylessStart
{
    WindowWatch watch;
    QByteArray log;

    /// Whether the window manager told the window's frame before the window was mapped.
    bool frameTold() const { return log.contains("window frame told"); }
    bool frameNotToldInTime() const { return log.contains("window frame not told in time"); }
};

/// Starts `VANTRY_BINARY` with `arguments` on `desktop`, with a configuration of its own, and watches its window
/// until `watchMs` after it is viewable.
inline TraylessStart startTrayless(X11Desktop &desktop, const QStringList &arguments, int watchMs = 2000)
{
    QTemporaryDir config;
    QProcess application;
    QProcessEnvironment env = desktop.environment(config.path());
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vantry.shell.debug=true"));
    application.setProcessEnvironment(env);
    application.setStandardOutputFile(QProcess::nullDevice());
    application.setStandardErrorFile(config.filePath(QStringLiteral("log")));
    // Only this start's windows count.
    desktop.display().takeEvents();
    application.start(QStringLiteral(VANTRY_BINARY), arguments);
    TraylessStart start;
    if (application.waitForStarted(30000))
        start.watch = watchWindow(desktop.display(), application, "Vantry", watchMs);
    stopProcess(application);
    QFile log(config.filePath(QStringLiteral("log")));
    if (log.open(QIODevice::ReadOnly))
        start.log = log.readAll();
    return start;
}

} // namespace vantry::test
