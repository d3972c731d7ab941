#include "platform/Workspace.h"

#include <QCoroProcess>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <array>
#include <memory>

namespace vantry {

namespace {

struct TerminalFlavour
{
    QLatin1StringView executable;
    // What comes between the terminal and the program it should run; every entry takes the program and its
    // arguments as separate arguments (not one string for a shell).
    QLatin1StringView execute;
};

// Terminals that take a command as a single string (lxterminal -e, tilix -e) are deliberately absent.
constexpr std::array<TerminalFlavour, 11> knownTerminals { {
    { QLatin1StringView("x-terminal-emulator"), QLatin1StringView("-e") }, // Debian policy: like xterm -e
    { QLatin1StringView("gnome-terminal"), QLatin1StringView("--") },
    { QLatin1StringView("konsole"), QLatin1StringView("-e") },
    { QLatin1StringView("xfce4-terminal"), QLatin1StringView("-x") },
    { QLatin1StringView("mate-terminal"), QLatin1StringView("-x") },
    { QLatin1StringView("terminator"), QLatin1StringView("-x") },
    { QLatin1StringView("alacritty"), QLatin1StringView("-e") },
    { QLatin1StringView("urxvt"), QLatin1StringView("-e") },
    { QLatin1StringView("xterm"), QLatin1StringView("-e") },
    { QLatin1StringView("ghostty"), QLatin1StringView("-e") },
    { QLatin1StringView("wezterm"), QLatin1StringView("start --") },
} };

// Tried in this order after x-terminal-emulator and $TERMINAL.
constexpr std::array<QLatin1StringView, 8> commonTerminals { {
    QLatin1StringView("gnome-terminal"),
    QLatin1StringView("konsole"),
    QLatin1StringView("xfce4-terminal"),
    QLatin1StringView("mate-terminal"),
    QLatin1StringView("terminator"),
    QLatin1StringView("alacritty"),
    QLatin1StringView("urxvt"),
    QLatin1StringView("xterm"),
} };

QString executableName(const QUrl &application)
{
    return QFileInfo(application.toLocalFile()).fileName();
}

enum class HandlerAnswer { Named, None, Unknown };

// Qt hands such an address to xdg-open and reports success as soon as that has started, even when no program on
// the desktop takes the scheme, so the desktop is asked first. The query runs beside the event loop: xdg-mime
// takes seconds on some desktops, and a click must never freeze a window.
QCoro::Task<HandlerAnswer> askForHandler(QString scheme, std::chrono::milliseconds limit)
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        co_return HandlerAnswer::Unknown;
    auto query = std::make_unique<QProcess>();
    query->start(xdgMime,
        { QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + scheme },
        QIODevice::ReadOnly);
    // Named first: g++ 12 destroys temporaries of a co_await expression twice. A query that fails to start sends
    // no finished signal; its wait ends at the limit.
    auto process = qCoro(*query);
    QCoro::Task<bool> finished = process.waitForFinished(limit);
    co_await std::move(finished);
    if (query->state() != QProcess::NotRunning) {
        // Too late to count. Killed and left to the event loop to reap: destroying a running QProcess would wait.
        QProcess *late = query.release();
        QObject::connect(late, &QProcess::finished, late, &QObject::deleteLater);
        QObject::connect(late, &QProcess::errorOccurred, late, [late](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                late->deleteLater();
        });
        late->kill();
        co_return HandlerAnswer::Unknown;
    }
    if (query->error() == QProcess::FailedToStart || query->exitStatus() != QProcess::NormalExit
        || query->exitCode() != 0)
        co_return HandlerAnswer::Unknown;
    co_return query->readAllStandardOutput().trimmed().isEmpty() ? HandlerAnswer::None : HandlerAnswer::Named;
}

} // namespace

Workspace::Workspace()
    : Workspace(QProcessEnvironment::systemEnvironment())
{
}

Workspace::Workspace(QProcessEnvironment environment)
    : m_environment(std::move(environment))
{
}

QCoro::Task<bool> Workspace::openURL(QUrl url, std::chrono::milliseconds limit)
{
    // Web and file addresses always have xdg-open's browser fallback.
    const QString scheme = url.scheme();
    if (scheme != u"http" && scheme != u"https" && scheme != u"file") {
        // Only a handler the desktop names is worth handing the address to; without one, the caller says so.
        QCoro::Task<HandlerAnswer> asking = askForHandler(scheme, limit);
        if (co_await std::move(asking) != HandlerAnswer::Named)
            co_return false;
    }
    co_return QDesktopServices::openUrl(url);
}

std::optional<QUrl> Workspace::urlForApplication(const QString &bundleIdentifier) const
{
    std::optional<QString> path;
    if (bundleIdentifier == u"com.apple.Terminal")
        path = defaultTerminal();
    else if (bundleIdentifier == u"com.mitchellh.ghostty")
        path = findExecutable(QStringLiteral("ghostty"));
    // iTerm2 and anything else have no counterpart here.
    if (!path)
        return std::nullopt;
    return QUrl::fromLocalFile(*path);
}

bool Workspace::openURLWithApplication(const QUrl &url, const QUrl &application) const
{
    const std::optional<QStringList> command = sshCommand(url);
    if (!command || !application.isLocalFile())
        return false;
    return openApplication(application, terminalCommandLine(application, *command));
}

bool Workspace::openApplication(const QUrl &application, const QStringList &arguments) const
{
    if (!application.isLocalFile())
        return false;
    QProcess process;
    process.setProgram(application.toLocalFile());
    process.setArguments(arguments);
    process.setProcessEnvironment(m_environment);
    process.setWorkingDirectory(m_environment.value(QStringLiteral("HOME"), QDir::homePath()));
    return process.startDetached();
}

QStringList Workspace::terminalCommandLine(const QUrl &application, const QStringList &command)
{
    const QString name = executableName(application);
    QString execute = QStringLiteral("-e"); // what most terminals, and $TERMINAL by convention, understand
    for (const TerminalFlavour &flavour : knownTerminals) {
        if (name == flavour.executable) {
            execute = flavour.execute;
            break;
        }
    }
    return execute.split(u' ') + command;
}

std::optional<QStringList> Workspace::sshCommand(const QUrl &url)
{
    if (!url.isValid() || url.scheme() != u"ssh" || url.host().isEmpty())
        return std::nullopt;
    QStringList command { QStringLiteral("ssh") };
    const int port = url.port(22);
    if (port != 22)
        command << QStringLiteral("-p") << QString::number(port);
    const QString user = url.userName(QUrl::FullyDecoded);
    const QString host = url.host(QUrl::FullyDecoded);
    // Everything after "--" is the destination, so a host beginning with "-" can never be read as an option.
    command << QStringLiteral("--") << (user.isEmpty() ? host : user + u'@' + host);
    return command;
}

std::optional<QString> Workspace::findExecutable(const QString &name) const
{
    if (name.isEmpty())
        return std::nullopt;
    if (name.contains(u'/')) {
        const QFileInfo file(name);
        if (file.isAbsolute() && file.isFile() && file.isExecutable())
            return file.absoluteFilePath();
        return std::nullopt;
    }
    const QStringList paths = m_environment.value(QStringLiteral("PATH")).split(u':', Qt::SkipEmptyParts);
    if (paths.isEmpty())
        return std::nullopt; // findExecutable would fall back to this process's own PATH
    const QString found = QStandardPaths::findExecutable(name, paths);
    if (found.isEmpty())
        return std::nullopt;
    return found;
}

std::optional<QString> Workspace::defaultTerminal() const
{
    if (auto path = findExecutable(QStringLiteral("x-terminal-emulator")))
        return path;
    if (auto path = findExecutable(m_environment.value(QStringLiteral("TERMINAL"))))
        return path;
    for (QLatin1StringView name : commonTerminals) {
        if (auto path = findExecutable(name))
            return path;
    }
    return std::nullopt;
}

} // namespace vantry
