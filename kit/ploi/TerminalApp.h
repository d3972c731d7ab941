#pragma once

#include "kit/ploi/SSHTarget.h"

#include <QHashFunctions>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace vantry {

/// A terminal application the user can pick for SSH sessions; its raw value is stored under "sshTerminal".
class TerminalApp
{
public:
    enum Case { terminal, iTerm, ghostty };

    /// How to start an SSH session in a terminal application.
    class Launch
    {
    public:
        enum Kind { url, newInstance };

        /// Open this ssh URL with the application.
        static Launch makeURL(const QUrl &target) { return Launch(url, target, {}); }
        /// Start a new instance of the application with these arguments.
        static Launch makeNewInstance(const QStringList &arguments) { return Launch(newInstance, {}, arguments); }

        Kind kind() const { return m_kind; }
        /// The ssh URL (url kind only).
        const QUrl &target() const { return m_url; }
        /// The command-line arguments (newInstance kind only).
        const QStringList &arguments() const { return m_arguments; }

        bool operator==(const Launch &) const = default;

    private:
        Launch(Kind kind, const QUrl &target, const QStringList &arguments)
            : m_kind(kind), m_url(target), m_arguments(arguments) {}
        Kind m_kind;
        QUrl m_url;
        QStringList m_arguments;
    };

    constexpr TerminalApp(Case c) : m_case(c) {}
    /// Exact, case-sensitive match of the raw value; display names and other spellings give none.
    static std::optional<TerminalApp> fromRaw(const QString &raw);
    /// terminal, iTerm, ghostty.
    static QList<TerminalApp> allCases();

    Case kind() const { return m_case; }
    /// "terminal", "iTerm", "ghostty".
    QString rawValue() const;
    QString id() const { return rawValue(); }
    /// "Terminal", "iTerm2", "Ghostty".
    QString displayName() const;
    QString bundleIdentifier() const;
    /// The request that starts an SSH session to `target` in this application.
    Launch launch(const SSHTarget &target) const;

    bool operator==(const TerminalApp &) const = default;

private:
    Case m_case;
};

inline size_t qHash(const TerminalApp &app, size_t seed = 0)
{
    return qHash(app.rawValue(), seed);
}

} // namespace vantry
