// The panel's window on a real screen size: in a tray it hangs from the icon; without one it is an ordinary,
// framed window.

#include "app/panel/MenuContentView.h"
#include "app/shell/TrayItem.h"
#include "app/shell/VantryApp.h"
#include "kit/store/ServerStore.h"
#include "support/FakeNotificationService.h"
#include "support/PrivateSessionBus.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

#include <cstdlib>

using namespace vantry;

namespace {

QString describe(const QRect &rect)
{
    return u"%1,%2 %3×%4"_qs.arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// Empty when the frame is inside the work area with as much room on the left as on the right and above as below,
// give or take a pixel; else what is wrong.
QString centredFault(const QRect &frame, const QRect &area)
{
    if (!area.contains(frame))
        return describe(frame) + u" outside the work area "_qs + describe(area);
    const int horizontal = (frame.left() - area.left()) - (area.right() - frame.right());
    const int vertical = (frame.top() - area.top()) - (area.bottom() - frame.bottom());
    if (std::abs(horizontal) > 2 || std::abs(vertical) > 2)
        return describe(frame) + u" off the middle of "_qs + describe(area);
    return {};
}

// The demo, shown by a TrayItem of its own.
struct DemoPanel
{
    explicit DemoPanel(TrayItem::IconGeometry iconGeometry = {})
        : content(new MenuContentView(app.store(), app.defaults()))
        , tray(iconGeometry ? std::make_unique<TrayItem>(app.store(), content, std::move(iconGeometry))
                            : std::make_unique<TrayItem>(app.store(), content))
    {
        app.connectPanel(*content, *tray);
    }

    // Whether the listing and the failure banner are in.
    bool listed() const { return app.store().lastUpdated() && !app.store().failedDeploys().isEmpty(); }
    bool fillsTheRoom() const { return content->height() == content->maximumPanelHeight(); }
    // Whether the window has stopped growing with the listing: its size holds over a few event-loop rounds.
    bool settled() const
    {
        QSize last;
        for (int same = 0, rounds = 0; rounds < 200; ++rounds) {
            QTest::qWait(20);
            const QSize size = tray->panel()->frameGeometry().size();
            same = size == last ? same + 1 : 0;
            last = size;
            if (same == 5)
                return true;
        }
        return false;
    }

    test::FakeNotificationService notifications;
    VantryApp app { { .arguments = { u"vantry"_qs, u"-VantryDemo"_qs, u"YES"_qs }, .openURL = [](const QUrl &) {} } };
    MenuContentView *content;
    std::unique_ptr<TrayItem> tray;
};

} // namespace

class PanelWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Without a tray. Opened before the first listing, the window is short and stands in the middle of the work area;
    // the listing then makes it taller, up to what the work area allows less the panel's margins. Its frame counts
    // too: the whole window stays inside the work area.
    void windowOpensCentredInsideTheWorkArea()
    {
        DemoPanel demo;
        QVERIFY(!demo.tray->hasTray());
        QWidget *panel = demo.tray->panel();
        const QRect area = panel->screen()->availableGeometry();
        // Shown at once, before the event loop has run: the listing cannot be there yet.
        demo.tray->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        QCoreApplication::processEvents();
        QString fault = centredFault(panel->frameGeometry(), area);
        QVERIFY2(fault.isEmpty(), qPrintable(u"opened "_qs + fault));

        QTRY_VERIFY_WITH_TIMEOUT(demo.listed(), 10000);
        QVERIFY(demo.settled());
        // A window that grows stays where it opened as long as it fits; one that fills the room is centred again.
        fault = demo.fillsTheRoom()
            ? centredFault(panel->frameGeometry(), area)
            : (area.contains(panel->frameGeometry())
                    ? QString()
                    : describe(panel->frameGeometry()) + u" outside the work area "_qs + describe(area));
        QVERIFY2(fault.isEmpty(), qPrintable(u"with the listing "_qs + fault));
        const int margin = MenuContentView::screenMargin;
        QVERIFY2(panel->frameGeometry().height() <= area.height() - 2 * margin,
            qPrintable(describe(panel->frameGeometry()) + u" leaves no margins in "_qs + describe(area)));

        // Closed to make room for another window, it comes back as it was.
        const QRect frame = panel->frameGeometry();
        panel->close();
        Q_EMIT qApp->lastWindowClosed();
        QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), 10000);
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        QCOMPARE(panel->frameGeometry(), frame);
    }

    void trayPanelKeepsItsEdgeByTheIcon_data()
    {
        QTest::addColumn<bool>("below");
        QTest::newRow("tray along the top") << true;
        QTest::newRow("tray along the bottom") << false;
    }

    // In a tray the panel hangs from the same edge next to the icon whether its content is short (before the first
    // listing) or fills the room, and at every open; it is never taller than the room between that edge and the far
    // side of the work area, less the margin.
    void trayPanelKeepsItsEdgeByTheIcon()
    {
        QFETCH(bool, below);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // A 22-pixel icon near the right end of a 24-pixel tray.
        const QRect icon(area.right() - 60, below ? area.top() + 1 : area.bottom() - 22, 22, 22);
        DemoPanel demo([icon] { return icon; });
        QVERIFY(demo.tray->hasTray());
        QWidget *panel = demo.tray->panel();
        const int margin = MenuContentView::screenMargin;
        const auto edge = [&] { return below ? panel->geometry().top() : panel->geometry().bottom(); };
        // Empty when the panel is next to the icon and inside the room; else what is wrong.
        const auto fault = [&](const QString &when) {
            const QRect placed = panel->geometry();
            const QString where = describe(placed) + u" for the icon at "_qs + describe(icon) + u' ' + when;
            const int gap = below ? placed.top() - icon.bottom() : icon.top() - placed.bottom();
            if (gap <= 0 || gap > margin)
                return u"not next to the icon: "_qs + where;
            const QRect room = area.adjusted(0, below ? 0 : margin, 0, below ? -margin : 0);
            if (!room.contains(placed))
                return u"taller than the room: "_qs + where;
            return QString();
        };

        demo.tray->showPanel();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        QCoreApplication::processEvents();
        QVERIFY2(fault(u"before the listing"_qs).isEmpty(), qPrintable(fault(u"before the listing"_qs)));
        const int shortEdge = edge();
        const int shortHeight = panel->height();

        QTRY_VERIFY_WITH_TIMEOUT(demo.listed(), 10000);
        QTRY_VERIFY2(demo.fillsTheRoom(), qPrintable(fault(u"with the listing"_qs)));
        QCoreApplication::processEvents();
        QVERIFY(panel->height() > shortHeight);
        QVERIFY2(fault(u"with the listing, open"_qs).isEmpty(), qPrintable(fault(u"with the listing, open"_qs)));
        QCOMPARE(edge(), shortEdge);

        demo.tray->hidePanel();
        demo.tray->showPanel();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        QCoreApplication::processEvents();
        QVERIFY2(fault(u"opened again"_qs).isEmpty(), qPrintable(fault(u"opened again"_qs)));
        QCOMPARE(edge(), shortEdge);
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
