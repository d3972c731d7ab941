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

// The General tab: the Ploi accounts, then the behaviour settings. Each control saves its user-defaults key as
// soon as it changes (a save that fails is shown and the control goes back); the refresh interval also goes to the
// store at once.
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
    // Why the last setting the user changed could not be saved; cleared by the next one saved.
    const std::optional<QString> &saveError() const { return m_saveError; }

    // Saves the interval and hands it to the store; false when it could not be saved.
    bool refreshIntervalChanged(double seconds);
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
    // Saves a changed setting; on failure shows why and answers false (the stored value stays as it was).
    bool saveSetting(const QString &key, const QVariant &value);

    ServerStore &m_store;
    UserDefaults &m_defaults;
    Environment m_environment;
    LoginItem m_loginItem;
    bool m_launchAtLogin = false;
    std::optional<QString> m_launchError;
    std::optional<QString> m_saveError;
    bool m_updating = false;

    PloiAccountsSection *m_accounts = nullptr;
    QComboBox *m_refreshPicker = nullptr;
    QComboBox *m_terminalPicker = nullptr;
    QLabel *m_terminalNote = nullptr;
    QCheckBox *m_launchToggle = nullptr;
    QLabel *m_launchErrorLabel = nullptr;
    QLabel *m_saveErrorLabel = nullptr;
};

} // namespace vantry
