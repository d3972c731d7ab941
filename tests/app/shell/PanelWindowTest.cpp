// The panel's window on a real screen size: in a tray it hangs from the icon; without one it is an ordinary,
// framed window.

#include "app/panel/DemoPanel.h"
#include "app/panel/MenuContentView.h"
#include "app/shell/TrayItem.h"
#include "app/shell/VantryApp.h"
#include "kit/store/ServerStore.h"
#include "support/FakeNotificationService.h"
#include "support/PrivateSessionBus.h"
#include "support/WindowSettling.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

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

// Where the window's top-left corner is on the screen. On X11 the server is asked: what Qt knows of a window's place
// lags behind it while the window manager frames the window.
QPoint placeOnScreen(QWindow *window)
{
    // The offscreen platform answers for X11 too, without a connection.
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return window->geometry().topLeft();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const auto cookie = xcb_translate_coordinates(connection, xcb_window_t(window->winId()), root, 0, 0);
    const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> reply(
        xcb_translate_coordinates_reply(connection, cookie, nullptr), &std::free);
    return reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint();
}

// A window's geometry at its Show event, every size it takes from then on, and every place it takes once it is on the
// screen (mapped and exposed, where the window manager has framed it).
class WindowWatch : public QObject
{
public:
    // Installed on the application after the window's owner, so it sees each event before the owner acts on it.
    explicit WindowWatch(QWidget *window)
        : m_window(window)
    {
        qApp->installEventFilter(this);
    }

    bool shown() const { return m_atShow.isValid(); }
    QRect atShow() const { return m_atShow; }
    QList<QSize> sizes() const { return m_sizes; }
    QList<QPoint> placesOnScreen()
    {
        notePlace();
        return m_places;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window && watched != m_window->windowHandle())
            return false;
        if (event->type() == QEvent::Expose && m_places.isEmpty() && m_window->windowHandle()->isExposed())
            m_places = { placeOnScreen(m_window->windowHandle()) };
        else
            notePlace();
        if (event->type() == QEvent::Show && !shown()) {
            m_atShow = m_window->frameGeometry();
            m_sizes = { m_window->size() };
        } else if (event->type() == QEvent::Resize && shown() && m_sizes.constLast() != m_window->size()) {
            m_sizes.append(m_window->size());
        }
        return false;
    }

private:
    void notePlace()
    {
        if (m_places.isEmpty())
            return;
        if (const QPoint place = placeOnScreen(m_window->windowHandle()); place != m_places.constLast())
            m_places.append(place);
    }

    QWidget *m_window;
    QRect m_atShow;
    QList<QSize> m_sizes;
    QList<QPoint> m_places;
};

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
    // The demo keeps its favourites between runs; the next test starts without them.
    ~DemoPanel()
    {
        app.storeDefaults().remove(ServerStore::favoritesKey());
        app.storeDefaults().sync();
    }

    // Whether the listing and the failure banner are in.
    bool listed() const { return app.store().lastUpdated() && !app.store().failedDeploys().isEmpty(); }
    bool fillsTheRoom() const { return content->height() == content->maximumPanelHeight(); }
    // Whether the window has stopped growing with the listing.
    bool settled() const
    {
        return test::sizeSettles([this] { return tray->panel()->frameGeometry().size(); });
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
    // Without a tray the panel is an ordinary, framed window. It opens once, with its first listing in: at its
    // Show event it already has its size and stands in the middle of the work area, and it keeps that size as the
    // listing settles. Framed by the window manager, the whole window stays in the middle of the work area, with the
    // panel's margins free above and below, and it never moves from where it first appeared.
    void windowOpensOnceCentredInTheWorkArea()
    {
        DemoPanel demo;
        QVERIFY(!demo.tray->hasTray());
        QWidget *panel = demo.tray->panel();
        // On X11 the test's window manager keeps edges of the screen free, as a desktop's panels do; the work area
        // is known once it has said so.
        const QScreen *screen = panel->screen();
        if (QGuiApplication::platformName() == u"xcb")
            QTRY_VERIFY_WITH_TIMEOUT(screen->availableGeometry() != screen->geometry(), 10000);
        const QRect area = screen->availableGeometry();
        WindowWatch watch(panel);
        demo.tray->show();
        QTRY_VERIFY_WITH_TIMEOUT(watch.shown(), 10000);
        QVERIFY(demo.listed());
        QString fault = centredFault(watch.atShow(), area);
        QVERIFY2(fault.isEmpty(), qPrintable(u"opened "_qs + fault));

        QVERIFY(QTest::qWaitForWindowExposed(panel));
        QVERIFY(demo.settled());
        QVERIFY2(watch.sizes().size() == 1,
            qPrintable(u"opened at "_qs + describe(watch.atShow()) + u", sized "_qs + test::sizesText(watch.sizes())));
        fault = centredFault(panel->frameGeometry(), area);
        QVERIFY2(fault.isEmpty(), qPrintable(u"framed "_qs + fault));
        // Where it first appears it stays: a window that jumps once framed shows its empty frame in one place and
        // its content in another.
        QStringList places;
        for (const QPoint &place : watch.placesOnScreen())
            places << u"%1,%2"_qs.arg(place.x()).arg(place.y());
        QVERIFY2(
            watch.placesOnScreen().size() == 1, qPrintable(u"appeared at "_qs + places.join(u", then moved to "_qs)));
        const int margin = MenuContentView::screenMargin;
        QVERIFY2(panel->frameGeometry().height() <= area.height() - 2 * margin,
            qPrintable(describe(panel->frameGeometry()) + u" leaves no margins in "_qs + describe(area)));

        // Closed to make room for another window, it comes back as it was.
        const QRect frame = panel->frameGeometry();
        panel->close();
        Q_EMIT qApp->lastWindowClosed();
        QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), 10000);
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        QTRY_COMPARE(panel->frameGeometry(), frame);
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
        // With every site a favourite too, the listing is taller than any room, whatever the fonts.
        panelTest::favoriteEverySite(demo.app.store());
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
