// The panel's window on a real screen size: without a tray it is an ordinary, framed window.

#include "app/panel/MenuContentView.h"
#include "app/shell/TrayItem.h"
#include "app/shell/VantryApp.h"
#include "kit/store/ServerStore.h"
#include "support/FakeNotificationService.h"
#include "support/PrivateSessionBus.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

using namespace vantry;

namespace {

QString describe(const QRect &rect)
{
    return u"%1,%2 %3×%4"_qs.arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace

class PanelWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Without a tray. Opened before the first listing, the window is short, and a window manager puts it in the
    // middle of the screen; the listing then makes it as tall as the screen allows. Its frame counts too: the whole
    // window stays inside the work area, clear of its top and bottom by the panel's margin.
    void windowStaysInsideTheWorkArea()
    {
        test::FakeNotificationService notifications;
        VantryApp app({ .arguments = { u"vantry"_qs, u"-VantryDemo"_qs, u"YES"_qs }, .openURL = [](const QUrl &) {} });
        auto *content = new MenuContentView(app.store(), app.defaults());
        TrayItem tray(app.store(), content);
        app.connectPanel(*content, tray);
        QVERIFY(!tray.hasTray());
        QWidget *panel = tray.panel();
        const QRect area = panel->screen()->availableGeometry();
        // Shown at once, before the event loop has run: the listing cannot be there yet.
        panel->move(area.center().x() - 190, area.center().y() - 150);
        tray.show();
        QVERIFY(QTest::qWaitForWindowExposed(panel));

        QTRY_VERIFY_WITH_TIMEOUT(app.store().lastUpdated() && !app.store().failedDeploys().isEmpty(), 10000);
        QTRY_COMPARE(content->height(), content->maximumPanelHeight());
        QCoreApplication::processEvents();
        const int margin = MenuContentView::screenMargin;
        QVERIFY2(area.contains(panel->frameGeometry()),
            qPrintable(describe(panel->frameGeometry()) + u" outside the work area "_qs + describe(area)));
        QVERIFY2(panel->frameGeometry().height() <= area.height() - 2 * margin,
            qPrintable(describe(panel->frameGeometry()) + u" leaves no margins in "_qs + describe(area)));

        // Closed to make room for another window, it comes back as it was.
        const QRect frame = panel->frameGeometry();
        panel->close();
        Q_EMIT qApp->lastWindowClosed();
        QTRY_VERIFY(panel->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        QCOMPARE(panel->frameGeometry(), frame);
    }
};

int main(int argc, char *argv[])
{
    // A bus of its own: the fake notification server takes a well-known name that parallel tests want too.
    vantry::test::PrivateSessionBus bus;
    QApplication app(argc, argv);
    PanelWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PanelWindowTest.moc"
