#pragma once

#include "kit/ploi/TerminalApp.h"
#include "platform/LoginItem.h"
#include "platform/Workspace.h"

#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;

namespace vantry {

class PloiAccountsSection;
class ServerStore;
class TerminalLauncher;
class UserDefaults;

// The General tab: the Ploi accounts, then the behaviour settings. Each control writes its user-defaults key as
// soon as it changes; the refresh interval also goes to the store at once.
class GeneralSettings : public QWidget
{
    Q_OBJECT

public:
    struct Environment
    {
        // Asks the desktop for permission to show notifications; the answer is not used.
        std::function<void()> requestNotificationPermission;
        // Where the autostart entry goes; empty for the user's config folder.
        QString loginItemConfigHome;
        // Where installed terminals are looked up.
        Workspace workspace;
        std::function<void(const QUrl &)> openURL;
    };

    // The choices of the refresh picker, in seconds.
    static QList<double> refreshChoices() { return { 60, 120, 300, 900 }; }

    GeneralSettings(ServerStore &store, UserDefaults &defaults, Environment environment, QWidget *parent = nullptr);

    PloiAccountsSection *accountsSection() const { return m_accounts; }
    bool launchAtLogin() const { return m_launchAtLogin; }
    const std::optional<QString> &launchError() const { return m_launchError; }

    void refreshIntervalChanged(double seconds);
    void notificationsToggled(bool enabled);
    // Stores the preferred terminal (the chosen one while installed, else Terminal) and offers Terminal and the
    // other installed ones, with a note when the preferred one cannot be found.
    void selectPreferredTerminal();
    void setLaunchAtLogin(bool enabled);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *behaviourSection();
    void showLaunchState();
    void showTerminalNote(const TerminalLauncher &launcher);

    ServerStore &m_store;
    UserDefaults &m_defaults;
    Environment m_environment;
    LoginItem m_loginItem;
    bool m_launchAtLogin = false;
    std::optional<QString> m_launchError;
    bool m_updating = false;

    PloiAccountsSection *m_accounts = nullptr;
    QComboBox *m_refreshPicker = nullptr;
    QComboBox *m_terminalPicker = nullptr;
    QLabel *m_terminalNote = nullptr;
    QCheckBox *m_launchToggle = nullptr;
    QLabel *m_launchErrorLabel = nullptr;
};

} // namespace vantry
