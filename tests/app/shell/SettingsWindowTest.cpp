/*
 * Drives the settings window through the application object while a fake notification server is
 * registered. It checks that the window is created only on first request, keeps its title and
 * size, and is reused after closing. It also checks that the server-notification switch writes to
 * the defaults and asks the server again only when turned back on. The wipe helper runs before and
 * after each test, so the two notification keys and the remembered tab start and end unset and the
 * registered defaults answer. A screenshot of the window is saved into the screenshot directory.
 */
#include "app/shell/SettingsWindow.h"
#include "app/shell/GeneralSettings.h"
#include "app/shell/SettingsView.h"
#include "app/shell/VantryApp.h"
#include "platform/SymbolIcon.h"
#include "platform/UserDefaults.h"
#include "support/FakeNotificationService.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QTest>

using namespace vantry;
using vantry::test::FakeNotificationService;

// The settings window as the application opens it, with the desktop's notification server faked on the session bus.
class SettingsWindowTest : public QObject
{
    Q_OBJECT

    const QStringList m_keys { u"deployNotifications"_qs, u"serverNotifications"_qs, SettingsView::tabKey };

    // Removing the keys rather than writing values lets the registered defaults answer, which is
    // what makes start-up ask for permission; sync pushes the removal out before the application
    // reads it.
    void wipe()
    {
        const auto standard = UserDefaults::standard();
        for (const QString &key : m_keys)
            standard->remove(key);
        standard->sync();
    }

private Q_SLOTS:
    void initTestCase() { SymbolIcon::ensureTheme(); }
    void init() { wipe(); }
    void cleanup() { wipe(); }

    void opensOneWindowAndAsksForPermissionThroughTheNotificationServer()
    {
        FakeNotificationService service;
        QVERIFY(service.isRegistered());
        VantryApp app({ .arguments = { u"vantry"_qs, u"-VantryDemo"_qs, u"YES"_qs }, .openURL = [](const QUrl &) {} });
        // Start-up asks once, as both switches are on by default.
        QTRY_COMPARE(service.serverInformationRequests(), 1);
        // No window exists until openSettings is first called.
        QVERIFY(!app.settingsWindow());

        app.openSettings();
        SettingsWindow *window = app.settingsWindow();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), u"Vantry Settings"_qs);
        QCOMPARE(window->view()->size(), QSize(500, 480));
        // The short wait lets the view lay out and paint before it is grabbed for the screenshot.
        QTest::qWait(50);
        QDir().mkpath(QStringLiteral(VANTRY_SCREENSHOT_DIR));
        window->grab().save(QStringLiteral(VANTRY_SCREENSHOT_DIR "/settings-window.png"));

        // Closing keeps the object alive: a second openSettings returns the same pointer and shows
        // it again.
        window->close();
        app.openSettings();
        QCOMPARE(app.settingsWindow(), window);
        QVERIFY(window->isVisible());

        auto *toggle = window->findChild<QCheckBox *>(u"serverNotificationsToggle"_qs);
        // Off then on again: only the step back to on queries the notification server, taking the
        // count from 1 to 2.
        toggle->click();
        QVERIFY(!app.defaults().boolValue(u"serverNotifications"_qs));
        toggle->click();
        QVERIFY(app.defaults().boolValue(u"serverNotifications"_qs));
        QTRY_COMPARE(service.serverInformationRequests(), 2);
        // Waiting another 100 ms and comparing again shows that no further request follows the one
        // caused by switching on.
        QTest::qWait(100);
        QCOMPARE(service.serverInformationRequests(), 2);
    }
};

QTEST_MAIN(SettingsWindowTest)
#include "SettingsWindowTest.moc"
