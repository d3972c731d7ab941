#pragma once

#include "kit/ploi/SSHTarget.h"
#include "kit/ploi/TerminalApp.h"
#include "platform/Workspace.h"

#include <QList>
#include <QUrl>

#include <optional>

namespace vantry {

class UserDefaults;

// Opens SSH sessions in the terminal the user picked and tells which terminals are installed. Holds no state of
// its own: every call reads "sshTerminal" and asks the workspace again.
class TerminalLauncher
{
public:
    // Reads the standard user defaults on every call.
    explicit TerminalLauncher(Workspace workspace = Workspace());
    // Reads `defaults`, which must outlive the launcher.
    explicit TerminalLauncher(const UserDefaults &defaults, Workspace workspace = Workspace());

    std::optional<QUrl> applicationURL(TerminalApp app) const;
    std::optional<TerminalApp> installedOrNone(TerminalApp app) const;
    // The stored choice when it names an installed terminal, else Terminal (installed or not).
    TerminalApp preferredTerminal() const;
    // In the order of TerminalApp::allCases(); may be empty.
    QList<TerminalApp> installedTerminals() const;
    // What the settings offer: Terminal, the desktop's default terminal, always (it is what an SSH session falls
    // back to), then the other installed ones.
    QList<TerminalApp> choices() const;
    // Says that the terminal sessions would open in cannot be found, and what to do; none while it can be.
    std::optional<QString> missingTerminalMessage() const;
    // Why no session was opened, in words for the user; none once the terminal has been started.
    std::optional<QString> openSSHSession(const SSHTarget &target) const;

private:
    std::optional<QString> storedChoice() const;

    const UserDefaults *m_defaults = nullptr;
    Workspace m_workspace;
};

} // namespace vantry
