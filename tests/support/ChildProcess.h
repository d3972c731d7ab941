#pragma once

#include <QDir>
#include <QProcess>

namespace vantry::test {

/// Ends a program the test started: asked first, killed if it does not end within a few seconds.
inline void stopProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000))
        process.kill();
    process.waitForFinished(1000);
}

/// What the real application is started with on the X display `display`: the xcb platform, its start-up steps logged
/// (category vantry.shell), and its settings and runtime files in `home`'s "config" and "runtime" folders.
inline QProcessEnvironment applicationEnvironment(const QString &display, const QDir &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vantry.shell.debug=true"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

} // namespace vantry::test
