#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QUrl>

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

    /// Opens a URL with the desktop's handler for it (the browser for web addresses). False when it cannot be
    /// started, or when the desktop names no handler for the URL's scheme (a mailto address without a mail app).
    static bool openURL(const QUrl &url);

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
