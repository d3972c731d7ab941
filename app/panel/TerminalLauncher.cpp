/*
 * Chooses a terminal and opens SSH sessions in it, with every decision recomputed on each call.
 * The stored choice is read from the given defaults or, when none were given, the standard
 * defaults, and it is used only when it names an installed terminal; otherwise Terminal is the
 * fallback. Installation is checked by asking the workspace for each app's location, which also
 * feeds choices and the messages shown when nothing can be started.
 */
#include "app/panel/TerminalLauncher.h"

#include "platform/UserDefaults.h"

#include <QFileInfo>

namespace vantry {

namespace {
const QString sshTerminalKey = QStringLiteral("sshTerminal");
}

TerminalLauncher::TerminalLauncher(Workspace workspace) : m_workspace(std::move(workspace)) {}

TerminalLauncher::TerminalLauncher(const UserDefaults &defaults, Workspace workspace)
    : m_defaults(&defaults), m_workspace(std::move(workspace))
{
}

std::optional<QUrl> TerminalLauncher::applicationURL(TerminalApp app) const
{
    return m_workspace.urlForApplication(app.bundleIdentifier());
}

std::optional<TerminalApp> TerminalLauncher::installedOrNone(TerminalApp app) const
{
    if (applicationURL(app))
        return app;
    return std::nullopt;
}

std::optional<QString> TerminalLauncher::storedChoice() const
{
    if (m_defaults)
        return m_defaults->string(sshTerminalKey);
    // With no defaults given, the standard store is read on each call.
    return UserDefaults::standard()->string(sshTerminalKey);
}

TerminalApp TerminalLauncher::preferredTerminal() const
{
    if (const std::optional<QString> raw = storedChoice()) {
        // An unknown stored value or a terminal that is no longer installed both fall back to
        // Terminal below.
        if (const std::optional<TerminalApp> app = TerminalApp::fromRaw(*raw)) {
            if (installedOrNone(*app))
                return *app;
        }
    }
    return TerminalApp::terminal;
}

QList<TerminalApp> TerminalLauncher::installedTerminals() const
{
    QList<TerminalApp> installed;
    for (const TerminalApp &app : TerminalApp::allCases()) {
        if (installedOrNone(app))
            installed.append(app);
    }
    return installed;
}

QList<TerminalApp> TerminalLauncher::choices() const
{
    QList<TerminalApp> choices = installedTerminals();
    // Terminal is always offered, at the front, even when it is not installed.
    if (!choices.contains(TerminalApp::terminal))
        choices.prepend(TerminalApp::terminal);
    return choices;
}

std::optional<QString> TerminalLauncher::missingTerminalMessage() const
{
    const TerminalApp app = preferredTerminal();
    if (installedOrNone(app))
        return std::nullopt;
    // With nothing installed the message gives general advice; otherwise it names the missing
    // preferred terminal.
    if (installedTerminals().isEmpty())
        return u"No terminal was found. Install one, such as GNOME Terminal, Konsole or xterm, or name yours in the "
               "TERMINAL environment variable."_qs;
    return app.displayName() + u" was not found. Choose another terminal for SSH sessions in the settings."_qs;
}

std::optional<QString> TerminalLauncher::openSSHSession(const SSHTarget &target) const
{
    // No address Ploi reports starts with "-"; one that did could reach ssh as an option, so it is refused.
    if (target.host.startsWith(u'-') || target.user.startsWith(u'-'))
        return u"The server's address cannot be used for an SSH session."_qs;
    const TerminalApp app = preferredTerminal();
    const std::optional<QUrl> application = applicationURL(app);
    // The preferred terminal is not installed, so the message from missingTerminalMessage explains
    // why.
    if (!application)
        return missingTerminalMessage();
    // A terminal started here opens its window in front by itself; there is nothing more to activate.
    const TerminalApp::Launch launch = app.launch(target);
    // Some terminals are started as a new instance with arguments; the others are handed a target
    // to open.
    const bool started = launch.kind() == TerminalApp::Launch::newInstance
                             ? m_workspace.openApplication(*application, launch.arguments())
                             : m_workspace.openURLWithApplication(launch.target(), *application);
    if (!started)
        return u"Could not start "_qs + QFileInfo(application->toLocalFile()).fileName() + u'.';
    return std::nullopt;
}

} // namespace vantry
