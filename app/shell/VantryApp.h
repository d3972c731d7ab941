#pragma once

#include "app/shell/Notifier.h"
#include "kit/ploi/DeployOutcome.h"
#include "kit/ploi/PloiService.h"
#include "kit/store/Clock.h"
#include "kit/store/PloiAccount.h"
#include "kit/store/ServerWatch.h"

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace vantry {

class DemoPloiService;
class MenuContentView;
class NotificationCenter;
class ServerStore;
class SettingsWindow;
class TokenStore;
class TrayItem;
class Updater;
class UserDefaults;

// The start-up wiring: settings, normal or demo mode, the store, the notifier and their callbacks.
// Owns everything it builds for the whole run.
class VantryApp : public QObject
{
    Q_OBJECT

public:
    struct Environment
    {
        // The command line; `-Key value` pairs form the settings' argument domain (`-VantryDemo YES`).
        QStringList arguments;
        // Opens a web address (the browser); tests put their own here.
        Notifier::OpenURL openURL;
        QDBusConnection bus = QDBusConnection::sessionBus();
        // The store's time; tests move it on.
        std::shared_ptr<Clock> clock = Clock::system();
    };

    static inline const QString demoSuiteName = QStringLiteral("com.corvanek.vantry.demo");
    static constexpr double demoDeployDuration = 10;

    explicit VantryApp(Environment environment, QObject *parent = nullptr);
    ~VantryApp() override;

    bool isDemo() const { return m_isDemo; }
    ServerStore &store() const { return *m_store; }
    Notifier &notifier() const { return *m_notifier; }
    NotificationCenter &notificationCenter() const { return *m_center; }
    // The standard user defaults, with the registered defaults and the argument domain.
    UserDefaults &defaults() const { return *m_standard; }
    // Where the store keeps its accounts: the standard defaults, or the demo suite.
    UserDefaults &storeDefaults() const;
    TokenStore &tokenStore() const { return *m_tokenStore; }

    // The demo accounts: Personal, then Acme Agency unless `count` is 1.
    static QList<PloiAccount> demoAccounts(qint64 count);
    static QString demoToken(const QString &accountID);

    std::shared_ptr<PloiService> makeClient(const QString &token) const;
    std::shared_ptr<PloiService> makeDemoService(const QString &token) const;
    const std::shared_ptr<DemoPloiService> &personalDemoService() const { return m_personalDemo; }
    const std::shared_ptr<DemoPloiService> &acmeDemoService() const { return m_acmeDemo; }

    // The owning account's name, only when there are two or more accounts.
    std::optional<QString> accountName(qint64 serverID) const;
    void handleDeployFinished(const DeployOutcome &outcome);
    void handleReachabilityChange(const ServerReachabilityChange &change);
    // The site's deploys window, or its page in Ploi's web panel when the site is no longer listed.
    void openDeploy(qint64 serverID, qint64 siteID, std::optional<QString> deploymentID);

    // Asks for the settings window; whoever builds it connects to settingsRequested.
    void openSettings();
    // What the panel and the tray item ask for: the settings, quitting, and closing the panel on Escape.
    void connectPanel(MenuContentView &content, TrayItem &tray);
    // Made on first use, which is when the settings window's content is first built.
    Updater &updater();
    // Null until the settings are first opened.
    SettingsWindow *settingsWindow() const { return m_settingsWindow.get(); }

Q_SIGNALS:
    void settingsRequested();

private:
    void startDemo();
    void startNormal();

    // Destroyed in reverse order: the store first, the settings it reads last.
    Environment m_environment;
    bool m_isDemo = false;
    std::unique_ptr<UserDefaults> m_standard;
    std::unique_ptr<UserDefaults> m_demoSuite;
    std::unique_ptr<TokenStore> m_tokenStore;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::shared_ptr<DemoPloiService> m_personalDemo;
    std::shared_ptr<DemoPloiService> m_acmeDemo;
    std::unique_ptr<NotificationCenter> m_center;
    std::unique_ptr<Notifier> m_notifier;
    std::unique_ptr<ServerStore> m_store;
    std::unique_ptr<Updater> m_updater;
    std::unique_ptr<SettingsWindow> m_settingsWindow;
};

} // namespace vantry
