/*
 * Builds the application's parts in dependency order and owns them for the run. Settings come
 * first, with their argument domain and registered defaults. Then come either the normal parts
 * (keychain tokens and a network manager) or the demo parts (a settings suite, two shared demo
 * services and in-memory tokens), and then the ServerStore, whose service factory matches that
 * mode. The notifier receives the store's deploy and reachability callbacks, filled in here with
 * server and account names read back from the store. The settings window and the updater are built
 * on first use, and connectPanel routes the panel's and the tray item's requests to them and to
 * quitting.
 */
#include "app/shell/VantryApp.h"

#include "app/panel/DeploysWindow.h"
#include "app/panel/MenuContentView.h"
#include "app/shell/SettingsWindow.h"
#include "app/shell/TrayItem.h"
#include "app/shell/Updater.h"
#include "kit/ploi/DemoPloiService.h"
#include "kit/ploi/PloiClient.h"
#include "kit/ploi/PloiDashboard.h"
#include "kit/ploi/UnknownTokenService.h"
#include "kit/store/InMemoryTokenStore.h"
#include "kit/store/Keychain.h"
#include "kit/store/KeychainTokenStore.h"
#include "kit/store/ServerStore.h"
#include "platform/BundleInfo.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QPointer>

// Resources of a static library are registered by hand; Q_INIT_RESOURCE must be used outside any namespace.
static void initResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace vantry {

// Debug lines (start-up steps) are off unless QT_LOGGING_RULES asks for them.
Q_LOGGING_CATEGORY(lcShell, "vantry.shell", QtInfoMsg)

namespace {

// The two demo accounts' IDs and their tokens: demoAccounts, demoToken, makeDemoService and the
// in-memory token store all pair them the same way.
const QString personalID = QStringLiteral("demo-personal");
const QString acmeID = QStringLiteral("demo-agency");
const QString personalToken = QStringLiteral("pebble");
const QString acmeToken = QStringLiteral("harbor");

// Fired and forgotten: the answer is not used.
QCoro::Task<void> askPermission(QPointer<NotificationCenter> center)
{
    // The center is held weakly, so a request made after it is gone does nothing.
    if (center)
        co_await center->requestAuthorization();
}

} // namespace

VantryApp::VantryApp(Environment environment, QObject *parent)
    : QObject(parent)
    , m_environment(std::move(environment))
{
    initResources();
    // Callers that give no opener get the workspace's, so the notifier and the settings below
    // always receive one.
    if (!m_environment.openURL)
        m_environment.openURL = [](const QUrl &url) { Workspace::openURL(url); };

    m_standard = UserDefaults::standard();
    // The command line is parsed into the argument domain first, so values given there are in
    // place for the reads below.
    m_standard->setArgumentDomain(UserDefaults::parseArguments(m_environment.arguments));
    // Fallbacks for the reads below: a refresh every 120 seconds, and both kinds of notification
    // on.
    m_standard->registerDefaults({ { QStringLiteral("refreshInterval"), 120.0 },
        { QStringLiteral("deployNotifications"), true }, { QStringLiteral("serverNotifications"), true } });
    const double interval = m_standard->doubleValue(QStringLiteral("refreshInterval"));
    m_isDemo = m_standard->boolValue(QStringLiteral("VantryDemo"));

    ServerStore::ServiceFactory factory;
    // The mode's start must run before the store is made: it sets m_tokenStore and, in demo mode,
    // m_demoSuite, which storeDefaults picks.
    if (m_isDemo) {
        startDemo();
        factory = [this](const QString &token) { return makeDemoService(token); };
    } else {
        startNormal();
        factory = [this](const QString &token) { return makeClient(token); };
    }
    m_store = std::make_unique<ServerStore>(
        m_tokenStore.get(), &storeDefaults(), std::move(factory), interval, m_environment.clock);

    m_center = std::make_unique<NotificationCenter>(m_environment.bus);
    m_notifier = std::make_unique<Notifier>(m_center.get(), m_standard.get(), m_environment.openURL);

    // The store may outlive neither its callbacks' targets nor be kept alive by them: each holds it weakly.
    const QPointer<ServerStore> store(m_store.get());
    Notifier *notifier = m_notifier.get();
    // With the store gone the server and account names cannot be looked up, so the notifier is
    // still called, with neither name.
    m_store->setOnDeployFinished([this, store, notifier](const DeployOutcome &outcome) {
        if (store)
            handleDeployFinished(outcome);
        else
            notifier->notifyDeploy(outcome, std::nullopt, std::nullopt);
    });
    m_store->setOnReachabilityChange([this, store, notifier](const ServerReachabilityChange &change) {
        if (store)
            handleReachabilityChange(change);
        else
            notifier->notifyReachability(change, std::nullopt);
    });
    // A notification opened after the store is gone is ignored, since openDeploy reads its sites.
    m_notifier->setOpenDeploy([this, store](qint64 serverID, qint64 siteID, std::optional<QString> deploymentID) {
        if (store)
            openDeploy(serverID, siteID, std::move(deploymentID));
    });

    // Permission is asked at start when either kind of notification is on; with both off, only the
    // settings ask for it.
    if (m_standard->boolValue(QStringLiteral("deployNotifications"))
        || m_standard->boolValue(QStringLiteral("serverNotifications")))
        askPermission(m_center.get());

    m_store->startAutoRefresh();
    qCDebug(lcShell) << "started" << (m_isDemo ? "in demo mode" : "") << "with" << m_store->accounts().size()
                     << "accounts";
}

VantryApp::~VantryApp()
{
    // The settings window holds the store and the standard defaults by reference, so it goes
    // first; the store then goes before the updater and the parts it was built from.
    m_settingsWindow.reset();
    m_store.reset();
}

UserDefaults &VantryApp::storeDefaults() const
{
    // Only startDemo sets m_demoSuite, and it stops the program when the suite cannot be opened,
    // so this gives the demo suite exactly in demo mode.
    return m_demoSuite ? *m_demoSuite : *m_standard;
}

void VantryApp::startNormal()
{
    // Tokens are kept in the keychain under the bundle identifier.
    m_tokenStore = std::make_unique<KeychainTokenStore>(Keychain(BundleInfo::identifier()));
    m_network = std::make_unique<QNetworkAccessManager>();
}

void VantryApp::startDemo()
{
    // The demo's accounts go to a suite of their own, apart from the accounts in the standard
    // defaults.
    m_demoSuite = UserDefaults::suite(demoSuiteName);
    if (!m_demoSuite)
        qFatal("The demo settings suite cannot be opened.");

    // A count of 1 gives Personal alone; any other count gives both demo accounts.
    const qint64 count = m_standard->integerValue(QStringLiteral("VantryDemoAccounts"));
    // Written at every start, so the demo always begins with its own accounts.
    const QByteArray accounts = PloiAccount::encodeList(demoAccounts(count));
    // An empty encoding removes the key instead of storing empty bytes.
    if (accounts.isEmpty())
        m_demoSuite->remove(ServerStore::accountsKey());
    else
        m_demoSuite->set(ServerStore::accountsKey(), accounts);
    m_demoSuite->sync();

    // A hidden knob for end-to-end runs, which cannot wait for the real duration.
    double duration = demoDeployDuration;
    // Only a key that is present overrides the duration; an absent one keeps demoDeployDuration.
    if (m_standard->object(QStringLiteral("VantryDemoDeploySeconds")))
        duration = m_standard->doubleValue(QStringLiteral("VantryDemoDeploySeconds"));

    // With one account Personal is given no server set; with two the servers are split, 101 and
    // 103 to Personal and 102 to Acme Agency.
    const std::optional<QSet<qint64>> personalServers
        = count == 1 ? std::nullopt : std::optional<QSet<qint64>>(QSet<qint64> { 101, 103 });
    m_personalDemo = std::make_shared<DemoPloiService>(personalServers, duration);
    m_acmeDemo = std::make_shared<DemoPloiService>(QSet<qint64> { 102 }, duration);
    // Seeded with both tokens even when only Personal is listed.
    m_tokenStore = std::make_unique<InMemoryTokenStore>(
        QHash<QString, QString> { { personalID, personalToken }, { acmeID, acmeToken } });
}

QList<PloiAccount> VantryApp::demoAccounts(qint64 count)
{
    QList<PloiAccount> accounts { { personalID, QStringLiteral("Personal"), AccountColor::blue } };
    if (count != 1)
        accounts.append({ acmeID, QStringLiteral("Acme Agency"), AccountColor::purple });
    return accounts;
}

QString VantryApp::demoToken(const QString &accountID)
{
    // Any other ID gives an empty string.
    return accountID == acmeID ? acmeToken : accountID == personalID ? personalToken : QString();
}

std::shared_ptr<PloiService> VantryApp::makeClient(const QString &token) const
{
    return std::make_shared<PloiClient>(token, PloiClient::defaultBaseURL(), m_network.get());
}

std::shared_ptr<PloiService> VantryApp::makeDemoService(const QString &token) const
{
    // The two demo tokens map to the same two shared service instances on every call.
    if (token == acmeToken)
        return m_acmeDemo;
    if (token == personalToken)
        return m_personalDemo;
    // An account added with a token of its own: sharing a demo account's service would make that account's
    // listings count twice (server 103 flapping); Ploi would not know the token either.
    return std::make_shared<UnknownTokenService>();
}

std::optional<QString> VantryApp::accountName(qint64 serverID) const
{
    // Names are added only where they tell accounts apart: with a single active account,
    // notifications carry no account name.
    if (!m_store || m_store->activeAccounts().size() < 2)
        return std::nullopt;
    const auto account = m_store->accountOfServer(serverID);
    if (!account)
        return std::nullopt;
    return account->name;
}

void VantryApp::handleDeployFinished(const DeployOutcome &outcome)
{
    std::optional<QString> serverName;
    // A linear search by ID; a server no longer listed gives no name.
    for (const Server &server : m_store->servers()) {
        if (server.id == outcome.site.serverID) {
            serverName = server.name;
            break;
        }
    }
    m_notifier->notifyDeploy(outcome, serverName, accountName(outcome.site.serverID));
}

void VantryApp::handleReachabilityChange(const ServerReachabilityChange &change)
{
    m_notifier->notifyReachability(change, accountName(change.server.id));
}

void VantryApp::openDeploy(qint64 serverID, qint64 siteID, std::optional<QString> deploymentID)
{
    if (!m_store)
        return;
    // The sites are grouped by server ID; the site is then looked for by its own ID in that
    // server's list.
    const auto entry = m_store->sites().constFind(serverID);
    if (entry != m_store->sites().constEnd()) {
        for (const Site &site : *entry) {
            if (site.id != siteID)
                continue;
            std::optional<QString> serverName;
            for (const Server &server : m_store->servers()) {
                if (server.id == serverID) {
                    serverName = server.name;
                    break;
                }
            }
            DeploysWindow::open(site, serverName, deploymentID, *m_store);
            return;
        }
    }
    if (m_environment.openURL)
        m_environment.openURL(PloiDashboard::site(serverID, siteID));
}

void VantryApp::openSettings()
{
    // Built on the first request and kept; later requests only present it again.
    if (!m_settingsWindow) {
        const QPointer<NotificationCenter> center(m_center.get());
        // The permission request holds the center weakly, as the store's callbacks hold the store.
        GeneralSettings::Environment environment { .requestNotificationPermission = [center] { askPermission(center); },
            .openURL = m_environment.openURL };
        // Calling updater() here builds the updater if it does not exist yet.
        m_settingsWindow = std::make_unique<SettingsWindow>(*m_store, *m_standard, &updater(), std::move(environment));
    }
    m_settingsWindow->present();
    Q_EMIT settingsRequested();
}

void VantryApp::connectPanel(MenuContentView &content, TrayItem &tray)
{
    connect(&content, &MenuContentView::settingsRequested, this, &VantryApp::openSettings);
    connect(&content, &MenuContentView::quitRequested, qApp, &QCoreApplication::quit);
    // The tray item decides: a drop-down closes, the trayless window stays.
    connect(&content, &MenuContentView::closeRequested, &tray, &TrayItem::hidePanel);
    connect(&tray, &TrayItem::heightLimitChanged, &content, &MenuContentView::setHeightLimit);
    connect(&tray, &TrayItem::settingsRequested, this, &VantryApp::openSettings);
    connect(&tray, &TrayItem::quitRequested, qApp, &QCoreApplication::quit);
}

Updater &VantryApp::updater()
{
    if (!m_updater) {
        // Demo mode makes no network manager at start, so one is made here for the updater.
        if (!m_network)
            m_network = std::make_unique<QNetworkAccessManager>();
        // A missing bundle key reads as an empty string; Updater's configuration check then
        // decides whether it gets a controller.
        const auto value = [](const QString &key) { return BundleInfo::value(key).value_or(QString()); };
        m_updater = std::make_unique<Updater>(value(BundleInfo::updateFeedKey), value(BundleInfo::updatePublicKeyKey),
            value(u"CFBundleShortVersionString"_qs), m_network.get(), m_standard.get());
    }
    return *m_updater;
}

} // namespace vantry
