// A tray that appears while the application runs without one, on an X11 desktop: the window stood in for the tray and
// gives way to it with nothing lost, and from then on the panel is a drop-down that the other windows leave alone.

#include "app/panel/DeploysWindow.h"
#include "app/panel/MenuContentView.h"
#include "app/shell/TrayItem.h"
#include "app/shell/VantryApp.h"
#include "kit/store/ServerStore.h"
#include "support/ChildProcess.h"
#include "support/FakeNotificationService.h"
#include "support/PrivateSessionBus.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTest>

using namespace vantry;
using vantry::test::stopProcess;

class TrayArrivalTest : public QObject
{
    Q_OBJECT

private:
    QProcess m_trayer;

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != u"xcb")
            QSKIP("needs an X11 desktop (the _x11 run of this test)");
        if (QStandardPaths::findExecutable(u"trayer"_qs).isEmpty())
            QSKIP("trayer is not installed");
    }

    void cleanup() { stopProcess(m_trayer); }

    void windowGivesWayToTheTrayWithNothingLost()
    {
        vantry::test::FakeNotificationService notifications;
        VantryApp app({ .arguments = { u"vantry"_qs, u"-VantryDemo"_qs, u"YES"_qs }, .openURL = [](const QUrl &) {} });
        auto *content = new MenuContentView(app.store(), app.defaults());
        TrayItem tray(app.store(), content);
        app.connectPanel(*content, tray);
        QVERIFY(!tray.hasTray());
        tray.show();
        QWidget *panel = tray.panel();
        QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), 10000);
        QVERIFY(QTest::qWaitForWindowExposed(panel));

        // What the user did in the window: a search typed, a site's deploys window opened beside it.
        auto *field = content->findChild<QLineEdit *>(u"searchField"_qs);
        QVERIFY(field);
        QTest::keyClicks(field, u"shop"_qs);
        const QList<PloiAccount> accounts = app.store().accounts();
        QTRY_VERIFY_WITH_TIMEOUT(!app.store().sites().isEmpty(), 10000);
        const Site site = app.store().sites().constBegin()->constFirst();
        DeploysWindow::open(site, std::nullopt, std::nullopt, app.store());
        QWidget *deploys = nullptr;
        for (QWidget *window : QApplication::topLevelWidgets())
            deploys = qobject_cast<DeploysWindow *>(window) ? window : deploys;
        QVERIFY(deploys && deploys->isVisible());

        m_trayer.start(u"trayer"_qs, { u"--edge"_qs, u"top"_qs, u"--align"_qs, u"right"_qs });
        QVERIFY(m_trayer.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(tray.hasTray(), 20000);
        QVERIFY(tray.trayIcon()->isVisible());
        QTRY_VERIFY(!panel->isVisible());
        QVERIFY(panel->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(field->text(), u"shop"_qs);
        QCOMPARE(app.store().accounts(), accounts);
        // The deploys window stays open: it is the user's, not a stand-in.
        QVERIFY(deploys->isVisible());

        // Closing the last other window no longer brings the panel back as the application's window.
        deploys->close();
        Q_EMIT qApp->lastWindowClosed();
        QTest::qWait(100);
        QVERIFY(!panel->isVisible());

        // The icon's click drops the panel down, search and all.
        tray.togglePanel();
        QTRY_VERIFY(panel->isVisible());
        QCOMPARE(field->text(), u"shop"_qs);
        // A drop-down closes; the window would have stayed.
        tray.hidePanel();
        QVERIFY(!panel->isVisible());
    }
};

int main(int argc, char *argv[])
{
    vantry::test::PrivateSessionBus bus;
    QApplication app(argc, argv);
    TrayArrivalTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TrayArrivalTest.moc"
