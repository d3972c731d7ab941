#pragma once

#include <QCoroTask>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <optional>

namespace vantry {

/// Opening URLs and starting applications, with the desktop's own terminals standing in for the applications
/// that are addressed by bundle identifier. Nothing is ever run through a shell.
class Workspace
{
public:
    /// Lookups read PATH and TERMINAL from the process environment.
    Workspace();
    /// Lookups read PATH and TERMINAL from `environment`.
    explicit Workspace(QProcessEnvironment environment);

    /// How long the desktop may take to name the handler for a URL's scheme before the answer counts as unknown.
    static constexpr std::chrono::milliseconds handlerQueryLimit { 3000 };

    /// Opens a URL with the desktop's handler for it (the browser for web addresses); the event loop runs on while
    /// the desktop is asked. False when it cannot be started, or unless the desktop names a handler for the URL's
    /// scheme within `limit`: a mailto address without a mail app, or with no answer in time, is never opened.
    static QCoro::Task<bool> openURL(QUrl url, std::chrono::milliseconds limit = handlerQueryLimit);

    /// The installed executable that stands for the application, as a file URL; none when nothing here does.
    std::optional<QUrl> urlForApplication(const QString &bundleIdentifier) const;

    /// Opens an ssh URL in the terminal at `application`: the terminal is started with its own "execute" option
    /// followed by "ssh", the port, "--" and the destination as separate arguments. False for any other URL
    /// or an executable that cannot be started.
    bool openURLWithApplication(const QUrl &url, const QUrl &application) const;

    /// Starts a new instance of the executable at `application` with exactly these arguments.
    bool openApplication(const QUrl &application, const QStringList &arguments) const;

    /// The arguments a terminal at `application` gets to run `command` (program first) in a new window.
    static QStringList terminalCommandLine(const QUrl &application, const QStringList &command);
    /// The ssh command for an ssh URL: "ssh", "-p" and the port unless it is 22, "--", then user@host.
    /// None when the URL is not an ssh URL with a host.
    static std::optional<QStringList> sshCommand(const QUrl &url);

private:
    std::optional<QString> findExecutable(const QString &name) const;
    std::optional<QString> defaultTerminal() const;

    QProcessEnvironment m_environment;
};

} // namespace vantry
