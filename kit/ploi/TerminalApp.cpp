/*
 * Maps each terminal choice to its stored raw value, display name and bundle identifier, and turns
 * an SSH target into that terminal's launch request: a new Ghostty instance with arguments, or an
 * ssh URL for the others.
 */
#include "kit/ploi/TerminalApp.h"

namespace vantry {

std::optional<TerminalApp> TerminalApp::fromRaw(const QString &raw)
{
    // A linear match over the three cases, so "iterm" or "iTerm2" finds nothing.
    for (const TerminalApp app : allCases()) {
        if (app.rawValue() == raw)
            return app;
    }
    return std::nullopt;
}

QList<TerminalApp> TerminalApp::allCases()
{
    return {terminal, iTerm, ghostty};
}

QString TerminalApp::rawValue() const
{
    switch (m_case) {
    case terminal: return QStringLiteral("terminal");
    case iTerm: return QStringLiteral("iTerm");
    case ghostty: return QStringLiteral("ghostty");
    }
    // Reached only for a value outside the enum, which gives an empty text.
    return {};
}

QString TerminalApp::displayName() const
{
    switch (m_case) {
    case terminal: return QStringLiteral("Terminal");
    case iTerm: return QStringLiteral("iTerm2");
    case ghostty: return QStringLiteral("Ghostty");
    }
    return {};
}

QString TerminalApp::bundleIdentifier() const
{
    switch (m_case) {
    case terminal: return QStringLiteral("com.apple.Terminal");
    case iTerm: return QStringLiteral("com.googlecode.iterm2");
    case ghostty: return QStringLiteral("com.mitchellh.ghostty");
    }
    return {};
}

TerminalApp::Launch TerminalApp::launch(const SSHTarget &target) const
{
    // Ghostty gets its fixed flags followed by the target's own arguments, with a new instance for
    // each call.
    if (m_case == ghostty)
        return Launch::makeNewInstance(QStringList{QStringLiteral("--quit-after-last-window-closed=true"),
                                                   QStringLiteral("-e")}
                                       + target.arguments());
    // Terminal and iTerm2 open ssh URLs themselves.
    return Launch::makeURL(target.url());
}

} // namespace vantry
