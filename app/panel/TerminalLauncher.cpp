#include "app/panel/TerminalLauncher.h"

#include "platform/UserDefaults.h"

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
    return UserDefaults::standard()->string(sshTerminalKey);
}

TerminalApp TerminalLauncher::preferredTerminal() const
{
    if (const std::optional<QString> raw = storedChoice()) {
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

void TerminalLauncher::openSSHSession(const SSHTarget &target) const
{
    // No address Ploi reports starts with "-"; one that did could reach ssh as an option, so it is refused.
    if (target.host.startsWith(u'-') || target.user.startsWith(u'-'))
        return;
    const TerminalApp app = preferredTerminal();
    const std::optional<QUrl> application = applicationURL(app);
    if (!application)
        return;
    // A terminal started here opens its window in front by itself; there is nothing more to activate.
    const TerminalApp::Launch launch = app.launch(target);
    switch (launch.kind()) {
    case TerminalApp::Launch::newInstance:
        m_workspace.openApplication(*application, launch.arguments());
        break;
    case TerminalApp::Launch::url:
        m_workspace.openURLWithApplication(launch.target(), *application);
        break;
    }
}

} // namespace vantry
