// Start-up in normal and demo mode, the store's callbacks into notifications, clicks, and the tray icon's image.

#include "app/panel/DeploysWindow.h"
#include "app/panel/MenuContentView.h"
#include "app/shell/SettingsWindow.h"
#include "app/shell/TrayItem.h"
#include "app/shell/VantryApp.h"
#include "kit/ploi/DemoPloiService.h"
#include "kit/ploi/PloiAPIError.h"
#include "kit/ploi/PloiClient.h"
#include "kit/store/InMemoryTokenStore.h"
#include "kit/store/KeychainTokenStore.h"
#include "kit/store/ServerStore.h"
#include "platform/UserDefaults.h"
#include "support/Await.h"
#include "support/FakeNotificationService.h"
#include "support/PrivateSessionBus.h"

#include <QApplication>
#include <QCoroTask>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace vantry;
using vantry::test::FakeNotificationService;

namespace {

// The defaults key that holds the encoded account list, in both the user's defaults and the demo
// suite.
const QString accountsKey = QStringLiteral("ploiAccounts");

// Reduces accounts to their names in order, so a failed QCOMPARE prints readable lists; an empty
// input gives an empty list.
QStringList names(const QList<PloiAccount> &accounts)
{
    QStringList result;
    for (const PloiAccount &account : accounts)
        result.append(account.name);
    return result;
}

// Reduces servers to their ids in listing order, so the demo's split between the two accounts can
// be compared as plain numbers.
QList<qint64> serverIDs(const QList<Server> &servers)
{
    QList<qint64> ids;
    for (const Server &server : servers)
        ids.append(server.id);
    return ids;
}

} // namespace

class StartupTest : public QObject
{
    Q_OBJECT

private:
    // Made afresh in init and dropped in cleanup, so each test function starts with no recorded
    // calls or requests.
    std::unique_ptr<FakeNotificationService> m_service;
    // Every URL the application asked to open, collected by the openURL hook that start installs.
    QList<QUrl> m_opened;

    // Builds the application as main would, with the program name prepended so the flags follow
    // argv[0]; start({}) passes only "vantry" and gives normal mode.
    std::unique_ptr<VantryApp> start(QStringList arguments)
    {
        arguments.prepend(QStringLiteral("vantry"));
        return std::make_unique<VantryApp>(VantryApp::Environment {
            .arguments = arguments, .openURL = [this](const QUrl &url) { m_opened.append(url); } });
    }

    // Removes every key these tests can write, then syncs so the next application built in the
    // same run reads the removal.
    static void wipe(UserDefaults &defaults)
    {
        for (const QString &key : { accountsKey, QStringLiteral("favoriteSiteIDs"), QStringLiteral("refreshInterval"),
                 QStringLiteral("deployNotifications"), QStringLiteral("serverNotifications") })
            defaults.remove(key);
        defaults.sync();
    }

private Q_SLOTS:
    // Both stores are wiped because demo runs write their accounts to the demo suite; suite() can
    // return nothing, hence the check before wiping it.
    void init()
    {
        wipe(*UserDefaults::standard());
        if (auto demo = UserDefaults::suite(VantryApp::demoSuiteName))
            wipe(*demo);
        m_service = std::make_unique<FakeNotificationService>();
        QVERIFY(m_service->isRegistered());
        m_opened.clear();
    }

    void cleanup() { m_service.reset(); }

    void normalModeUsesTheSecretStoreAndWritesNothing()
    {
        auto app = start({});
        QVERIFY(!app->isDemo());
        auto *tokens = dynamic_cast<KeychainTokenStore *>(&app->tokenStore());
        QVERIFY(tokens);
        QCOMPARE(tokens->keychain().service(), QStringLiteral("com.corvanek.vantry"));
        QCOMPARE(&app->storeDefaults(), &app->defaults());
        // makeService is a factory from a token to a service; in normal mode it yields the real
        // client.
        QVERIFY(dynamic_cast<PloiClient *>(app->store().makeService()(QStringLiteral("token")).get()));
        // With nothing stored, the refresh interval is 120 seconds.
        QCOMPARE(app->store().refreshInterval(), 120.0);
        QVERIFY(app->store().accounts().isEmpty());

        // Registered defaults answer, but nothing reaches the files.
        QVERIFY(app->defaults().boolValue(QStringLiteral("deployNotifications")));
        // object() gives nothing for keys that are only registered, so a null here shows that no
        // value was written back.
        const auto standard = UserDefaults::standard();
        for (const QString &key : { QStringLiteral("refreshInterval"), QStringLiteral("deployNotifications"),
                 QStringLiteral("serverNotifications"), accountsKey })
            QVERIFY2(!standard->object(key), qPrintable(key));
        // Normal mode leaves the demo suite's account list unset as well.
        QVERIFY(!UserDefaults::suite(VantryApp::demoSuiteName)->object(accountsKey));
    }

    // Each row gives the extra flags, the expected account names, and the servers the Personal
    // service lists. Only a count of 1 gives a single account, whose service then lists all of
    // 101, 102 and 103. An absent flag, 0, 2 and the out-of-range 5 all give both accounts, with
    // 102 moved to Acme.
    void demoMode_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("accounts");
        QTest::addColumn<QList<qint64>>("personalServers");

        const QStringList both { QStringLiteral("Personal"), QStringLiteral("Acme Agency") };
        const QList<qint64> split { 101, 103 };
        QTest::newRow("accounts absent") << QStringList {} << both << split;
        QTest::newRow("0") << QStringList { QStringLiteral("-VantryDemoAccounts"), QStringLiteral("0") } << both
                           << split;
        QTest::newRow("1") << QStringList { QStringLiteral("-VantryDemoAccounts"), QStringLiteral("1") }
                           << QStringList { QStringLiteral("Personal") } << QList<qint64> { 101, 102, 103 };
        QTest::newRow("2") << QStringList { QStringLiteral("-VantryDemoAccounts"), QStringLiteral("2") } << both
                           << split;
        QTest::newRow("5") << QStringList { QStringLiteral("-VantryDemoAccounts"), QStringLiteral("5") } << both
                           << split;
    }

    void demoMode()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, accounts);
        QFETCH(QList<qint64>, personalServers);

        // The demo flags come first, then the row's flags; row "1" starts "vantry -VantryDemo YES
        // -VantryDemoAccounts 1".
        auto app = start(QStringList { QStringLiteral("-VantryDemo"), QStringLiteral("YES") } + arguments);
        QVERIFY(app->isDemo());
        QVERIFY(dynamic_cast<InMemoryTokenStore *>(&app->tokenStore()));
        QCOMPARE(names(app->store().accounts()), accounts);
        // Both demo services take 10 seconds per deploy unless the deploy-seconds flag is given.
        QCOMPARE(app->personalDemoService()->deployDuration(), 10.0);
        QCOMPARE(app->acmeDemoService()->deployDuration(), 10.0);

        // The accounts live in the demo suite only; the user's own settings are untouched.
        QVERIFY(&app->storeDefaults() != &app->defaults());
        // A missing key is read as an empty byte array rather than stopping here, so decodeList's
        // result decides the next check.
        const auto stored = PloiAccount::decodeList(
            UserDefaults::suite(VantryApp::demoSuiteName)->data(accountsKey).value_or(QByteArray()));
        QVERIFY(stored);
        QCOMPARE(names(*stored), accounts);
        QVERIFY(!UserDefaults::standard()->object(accountsKey));

        // Both tokens are there whatever the account count; each picks its own service.
        for (const PloiAccount &account : VantryApp::demoAccounts(2)) {
            const auto token = test::await(app->tokenStore().token(account.id));
            QCOMPARE(token, std::optional(VantryApp::demoToken(account.id)));
        }
        const PloiAccount acme = VantryApp::demoAccounts(2).at(1);
        // makeDemoService maps each demo token to its own service object, so pointer equality
        // shows which one was chosen.
        QCOMPARE(app->makeDemoService(VantryApp::demoToken(acme.id)), app->acmeDemoService());
        QCOMPARE(app->makeDemoService(VantryApp::demoToken(VantryApp::demoAccounts(1).at(0).id)),
            app->personalDemoService());
        QCOMPARE(serverIDs(test::await(app->personalDemoService()->servers())), personalServers);
        // Acme's service lists only server 102 in every row.
        QCOMPARE(serverIDs(test::await(app->acmeDemoService()->servers())), (QList<qint64> { 102 }));
    }

    void demoRefusesTokensOfNoDemoAccount()
    {
        auto app = start({ QStringLiteral("-VantryDemo"), QStringLiteral("YES") });
        // Waits up to 10 s for the first refresh, so the account list is settled before a foreign
        // token is tried.
        QTRY_VERIFY_WITH_TIMEOUT(app->store().lastUpdated().has_value(), 10000);
        const QList<PloiAccount> accounts = app->store().accounts();

        // As Ploi answers a token it does not know; sharing the Personal listing made server 103 flap.
        try {
            // "x1" matches no demo token, so adding must throw unauthorized and leave the account
            // list as it was.
            test::await(app->store().addAccount(QStringLiteral("Work"), AccountColor::green, QStringLiteral("x1")));
            QFAIL("a token of no demo account was accepted");
        } catch (const PloiAPIError &error) {
            QCOMPARE(error.kind(), PloiAPIError::unauthorized);
        }
        QCOMPARE(app->store().accounts(), accounts);
    }

    // A changed, shortened list in the demo suite (one account, renamed "Renamed") is replaced at
    // start-up by the two stock accounts.
    void demoAccountsAreRestoredAtEveryStart()
    {
        const auto suite = UserDefaults::suite(VantryApp::demoSuiteName);
        QList<PloiAccount> changed = VantryApp::demoAccounts(2);
        changed[0].name = QStringLiteral("Renamed");
        changed.removeLast();
        suite->set(accountsKey, PloiAccount::encodeList(changed));
        suite->sync();

        auto app = start({ QStringLiteral("-VantryDemo"), QStringLiteral("YES") });
        QCOMPARE(names(app->store().accounts()),
            (QStringList { QStringLiteral("Personal"), QStringLiteral("Acme Agency") }));
    }

    // requests is the expected number of server-information queries: one when either kind is on,
    // none when both are off.
    void permissionIsAskedOnlyWhenANotificationKindIsOn_data()
    {
        QTest::addColumn<bool>("deploys");
        QTest::addColumn<bool>("servers");
        QTest::addColumn<int>("requests");
        QTest::newRow("both on") << true << true << 1;
        QTest::newRow("servers only") << false << true << 1;
        QTest::newRow("both off") << false << false << 0;
    }

    void permissionIsAskedOnlyWhenANotificationKindIsOn()
    {
        QFETCH(bool, deploys);
        QFETCH(bool, servers);
        QFETCH(int, requests);
        const auto standard = UserDefaults::standard();
        standard->set(QStringLiteral("deployNotifications"), deploys);
        standard->set(QStringLiteral("serverNotifications"), servers);
        standard->sync();

        auto app = start({});
        // With zero expected there is nothing to wait for, so only the fixed wait and the final
        // compare run, which would catch a late request.
        if (requests > 0)
            QTRY_COMPARE(m_service->serverInformationRequests(), requests);
        QTest::qWait(100);
        QCOMPARE(m_service->serverInformationRequests(), requests);
    }

    // With one account the deploy body names only the server. With two it adds the account after a
    // middle dot, and the outage body's first line is the account name instead of starting with
    // "Ploi".
    void callbacksNameServerAndAccount_data()
    {
        QTest::addColumn<QString>("accountCount");
        QTest::addColumn<QString>("deployBody");
        QTest::addColumn<QString>("outageSubtitle");
        QTest::newRow("one account") << QStringLiteral("1") << QStringLiteral("On production-eu") << QString();
        QTest::newRow("two accounts") << QStringLiteral("2") << QStringLiteral("On production-eu \u00B7 Personal")
                                      << QStringLiteral("Personal");
    }

    void callbacksNameServerAndAccount()
    {
        QFETCH(QString, accountCount);
        QFETCH(QString, deployBody);
        QFETCH(QString, outageSubtitle);
        auto app = start({ QStringLiteral("-VantryDemo"), QStringLiteral("YES"), QStringLiteral("-VantryDemoAccounts"),
            accountCount });
        ServerStore &store = app->store();
        // Waits up to 10 s for a finished, idle refresh, so the callbacks below see a full
        // listing.
        QTRY_VERIFY_WITH_TIMEOUT(store.lastUpdated().has_value() && !store.isRefreshing(), 10000);

        const Site site = store.sites().value(101).constFirst();
        // Calls the store's deploy-finished callback directly with a success for the first site of
        // server 101, as a poll would.
        store.onDeployFinished()(DeployOutcome { site, true });
        Server worker;
        for (const Server &server : store.servers())
            if (server.id == 103)
                worker = server;
        // Server 103 is listed as worker-01; reporting it unreachable yields the second
        // notification.
        store.onReachabilityChange()(ServerReachabilityChange { worker, false });

        QTRY_COMPARE(m_service->calls().size(), 2);
        QCOMPARE(m_service->calls()[0].summary, QStringLiteral("Deployed ") + site.domain);
        QCOMPARE(m_service->calls()[0].body, deployBody);
        QCOMPARE(m_service->calls()[1].summary, QStringLiteral("worker-01 is unreachable"));
        // The first line starts with "Ploi" exactly when the row expects no subtitle, that is,
        // with one account.
        QCOMPARE(m_service->calls()[1].body.section(QLatin1Char('\n'), 0, 0).startsWith(QStringLiteral("Ploi")),
            outageSubtitle.isEmpty());
        if (!outageSubtitle.isEmpty())
            QCOMPARE(m_service->calls()[1].body.section(QLatin1Char('\n'), 0, 0), outageSubtitle);
    }

    void aDemoDeployEndsInADeployedNotification()
    {
        // The hidden knob shortens the demo deploy; the store's deploy poll (every 15 s) then reports it.
        auto app = start({ QStringLiteral("-VantryDemo"), QStringLiteral("YES"),
            QStringLiteral("-VantryDemoDeploySeconds"), QStringLiteral("1") });
        ServerStore &store = app->store();
        QTRY_VERIFY_WITH_TIMEOUT(store.lastUpdated().has_value() && !store.isRefreshing(), 10000);
        Site site;
        for (const Site &listed : store.sites().value(101))
            if (listed.id == 1)
                site = listed;
        QCOMPARE(site.id, 1);
        test::await(store.deploy(site));

        // Returns the first call that announces this site's deploy, or a default call whose id 0
        // means none has arrived yet.
        const auto deployed = [&] {
            for (const auto &call : m_service->calls())
                if (call.summary == QStringLiteral("Deployed ") + site.domain)
                    return call;
            return FakeNotificationService::Call {};
        };
        // 25 s leaves room for the 1 s deploy plus one 15 s poll.
        QTRY_VERIFY_WITH_TIMEOUT(deployed().id != 0, 25000);
        QCOMPARE(deployed().body,
            QStringLiteral("Show the deploy log in Vantry \u00B7 9e1d47c\n"
                           "On production-eu \u00B7 Personal"));
        // The deployed notification carries the suppress-sound hint set to true.
        QVERIFY(deployed().hints.value(QStringLiteral("suppress-sound")).toBool());
    }

    void aDeployClickOpensTheDeploysWindowOrTheSitePage()
    {
        auto app = start({ QStringLiteral("-VantryDemo"), QStringLiteral("YES") });
        ServerStore &store = app->store();
        QTRY_VERIFY_WITH_TIMEOUT(store.lastUpdated().has_value() && !store.isRefreshing(), 10000);

        const Site site = store.sites().value(101).constFirst();
        // A failed outcome still yields a notification, and its click is what is tested.
        store.onDeployFinished()(DeployOutcome { site, false });
        QTRY_COMPARE(m_service->calls().size(), 1);
        // Clicking a listed site's notification opens its deploys window inside the application
        // and opens no URL.
        m_service->click(m_service->calls()[0].id);
        QTRY_VERIFY(DeploysWindow::window(site.id) && DeploysWindow::window(site.id)->isVisible());
        QVERIFY(m_opened.isEmpty());

        // A site the store no longer lists opens its page in Ploi's web panel.
        app->openDeploy(101, 999, std::nullopt);
        // The server and site ids go into the panel path, and no deploys window is made for the
        // unknown site 999.
        QCOMPARE(m_opened, (QList<QUrl> { QUrl(QStringLiteral("https://ploi.io/panel/servers/101/sites/999")) }));
        QVERIFY(!DeploysWindow::window(999));
        // Closed here so later tests do not start with this window open.
        DeploysWindow::window(site.id)->close();
    }

    void trayIconFollowsTheStoreHealth()
    {
        auto app = start({ QStringLiteral("-VantryDemo"), QStringLiteral("YES") });
        TrayItem tray(app->store(), new QWidget);
        // Nothing listed yet: the regular image.
        QVERIFY(!tray.showsWarning());
        // The demo lists a failed deploy and an unreachable server.
        QTRY_VERIFY_WITH_TIMEOUT(app->store().lastUpdated().has_value(), 10000);
        // The warning image appears only once the listing with the failed deploy and the
        // unreachable server has arrived.
        QTRY_VERIFY(tray.showsWarning());
        // Offscreen there is no tray: the panel is an ordinary window.
        QVERIFY(!tray.hasTray());
        tray.show();
        QTRY_VERIFY_WITH_TIMEOUT(tray.panel()->isVisible(), 10000);
        // Without a tray the panel keeps its window frame, unlike a drop-down.
        QVERIFY(!(tray.panel()->windowFlags() & Qt::FramelessWindowHint));
        // Opening the settings or a deploys window closes the panel; as the only window it comes back, and the
        // application goes on.
        QSignalSpy quit(&tray, &TrayItem::quitRequested);
        // Closing the panel while it is the only window must show it again and emit no quit
        // request.
        tray.panel()->close();
        QTRY_VERIFY(tray.panel()->isVisible());
        QCOMPARE(quit.count(), 0);
    }

    // Without a tray, the panel window closed to make room for the settings stays away while they are open, and
    // comes back where it stood once they close.
    void panelWindowMakesRoomForTheSettings()
    {
        auto app = start({ QStringLiteral("-VantryDemo"), QStringLiteral("YES") });
        auto *content = new QWidget;
        content->setFixedSize(380, 300);
        TrayItem tray(app->store(), content);
        tray.show();
        QWidget *panel = tray.panel();
        // It opens once the first listing is in.
        QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), 10000);
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        // Moving it to a known spot lets the final compare show that the position was kept.
        panel->move(300, 200);
        const QPoint where = panel->pos();
        // As the panel's Settings… does. Qt announces the last window's closing only inside exec(), which QTest
        // does not run: the test announces it.
        panel->close();
        Q_EMIT qApp->lastWindowClosed();
        app->openSettings();
        QWidget *settings = app->settingsWindow();
        QVERIFY(settings->isVisible());
        // Pending events are handled first, so any queued reshowing would already have happened
        // before the panel is checked as hidden.
        QCoreApplication::processEvents();
        QVERIFY(!panel->isVisible());
        settings->close();
        Q_EMIT qApp->lastWindowClosed();
        QTRY_VERIFY(panel->isVisible());
        QCOMPARE(panel->pos(), where);
    }

    // Escape closes a drop-down; without a tray the panel is the application's window and no icon would bring it
    // back, so it stays. Wired as the application wires it.
    void escapeLeavesThePanelWindowOpen()
    {
        auto app = start({ QStringLiteral("-VantryDemo"), QStringLiteral("YES") });
        // The real panel content, joined to the tray by connectPanel, supplies the search field
        // and the closeRequested signal.
        auto *content = new MenuContentView(app->store(), app->defaults());
        TrayItem tray(app->store(), content);
        app->connectPanel(*content, tray);
        QVERIFY(!tray.hasTray());
        tray.show();
        QTRY_VERIFY_WITH_TIMEOUT(tray.panel()->isVisible(), 10000);
        QVERIFY(QTest::qWaitForWindowExposed(tray.panel()));
        auto *field = content->findChild<QLineEdit *>(QStringLiteral("searchField"));
        QVERIFY(field);

        QSignalSpy closing(content, &MenuContentView::closeRequested);
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(closing.count(), 1); // the panel did ask to close
        // Pending events are handled so any queued close would run before the panel is checked as
        // still shown.
        QCoreApplication::processEvents();
        QVERIFY(tray.panel()->isVisible());
    }
};

int main(int argc, char *argv[])
{
    // A bus of its own: the fake notification server takes a well-known name that parallel tests want too.
    vantry::test::PrivateSessionBus bus;
    // Declared after the bus, the application is destroyed before it, so the bus outlives every
    // connection the application makes.
    QApplication app(argc, argv);
    StartupTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "StartupTest.moc"
