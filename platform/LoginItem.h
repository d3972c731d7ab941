#pragma once

#include "kit/Error.h"

#include <QString>
#include <QStringList>

namespace vantry {

class LoginItemError : public Error
{
public:
    explicit LoginItemError(QString description) : m_description(std::move(description)) {}
    QString userMessage() const override { return m_description; }

private:
    QString m_description;
};

/// Launch at login through the freedesktop autostart directory: $XDG_CONFIG_HOME/autostart/<app id>.desktop.
/// Enabled means the entry exists and is not hidden. The entry starts the application with `loginArgument`, so it can
/// tell a start with the session from one by hand.
class LoginItem
{
public:
    /// `configHome` empty: the user's config directory ($XDG_CONFIG_HOME, else ~/.config).
    LoginItem(QString appID, QString executable, QString configHome = {});

    bool isEnabled() const;
    /// Throws LoginItemError with the system's description when the entry cannot be written or removed.
    void registerItem() const;
    void unregisterItem() const;

    QString entryPath() const;

    static inline const QString loginArgument = QStringLiteral("--autostart");
    /// Whether the command line is the entry's. Entries written before it carried the argument start the application
    /// as a start by hand.
    static bool isLoginStart(const QStringList &arguments);

    /// An argument quoted as desktop entries' Exec key requires.
    static QString quoteExecArgument(const QString &argument);

private:
    QString m_appID;
    QString m_executable;
    QString m_configHome;
};

} // namespace vantry
