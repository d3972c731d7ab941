#pragma once

#include "kit/Error.h"

#include <QString>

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
/// Enabled means the entry exists and is not hidden.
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

    /// An argument quoted as desktop entries' Exec key requires.
    static QString quoteExecArgument(const QString &argument);

private:
    QString m_appID;
    QString m_executable;
    QString m_configHome;
};

} // namespace vantry
