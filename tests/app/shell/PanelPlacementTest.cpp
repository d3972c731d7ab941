#include "app/shell/PanelPlacement.h"

#include <QTest>

using namespace vantry;
using Screen = PanelPlacement::Screen;

Q_DECLARE_METATYPE(vantry::PanelPlacement::Screen)
Q_DECLARE_METATYPE(QList<vantry::PanelPlacement::Screen>)

class PanelPlacementTest : public QObject
{
    Q_OBJECT

private slots:
    void place_data()
    {
        QTest::addColumn<QList<Screen>>("screens");
        QTest::addColumn<QRect>("icon");
        QTest::addColumn<int>("screen");
        QTest::addColumn<QPoint>("topLeft");
        QTest::addColumn<int>("maximumHeight");

        // The panel is 380 × 500.
        const Screen plain { QRect(0, 0, 1280, 800), QRect(0, 0, 1280, 800) };
        // A 32-pixel panel along the top reserves its strip; the tray sits in it.
        const Screen topBar { QRect(0, 0, 1280, 800), QRect(0, 32, 1280, 768) };
        // A 40-pixel panel along the bottom.
        const Screen bottomBar { QRect(0, 0, 1280, 800), QRect(0, 0, 1280, 760) };
        // Right of a 1280 × 800 primary screen, its tray at the top of a 1920 × 1080 one.
        const Screen secondTopBar { QRect(1280, 0, 1920, 1080), QRect(1280, 28, 1920, 1052) };

        // The room runs from the edge next to the icon to the far side of the work area, less the 8-pixel margin.
        QTest::newRow("below the icon, centred")
            << QList<Screen> { plain } << QRect(600, 4, 24, 24) << 0 << QPoint(421, 31) << 800 - 8 - 31;
        QTest::newRow("clear of a top panel")
            << QList<Screen> { topBar } << QRect(600, 2, 24, 24) << 0 << QPoint(421, 32) << 800 - 8 - 32;
        QTest::newRow("above the icon, clear of a bottom panel")
            << QList<Screen> { bottomBar } << QRect(600, 768, 24, 24) << 0 << QPoint(421, 260) << 760 - 8;
        QTest::newRow("kept inside at the right edge")
            << QList<Screen> { topBar } << QRect(1250, 2, 24, 24) << 0 << QPoint(900, 32) << 800 - 8 - 32;
        QTest::newRow("on the second screen") << QList<Screen> { plain, secondTopBar } << QRect(3160, 2, 24, 24) << 1
                                              << QPoint(2820, 29) << 1080 - 8 - 29;
        QTest::newRow("on the primary of two")
            << QList<Screen> { bottomBar, secondTopBar } << QRect(10, 770, 24, 24) << 0 << QPoint(0, 260) << 760 - 8;
    }

    // The whole panel lies in the work area of its icon's screen, next to the icon.
    void place()
    {
        QFETCH(QList<Screen>, screens);
        QFETCH(QRect, icon);
        QFETCH(int, screen);
        QFETCH(QPoint, topLeft);
        QFETCH(int, maximumHeight);
        const QSize size(380, 500);
        const PanelPlacement placement = PanelPlacement::place(icon, QPoint(-1, -1), screens, size, 8);
        QCOMPARE(placement.screen, screen);
        QCOMPARE(placement.topLeft, topLeft);
        QCOMPARE(placement.maximumHeight, maximumHeight);
        QVERIFY(screens.at(screen).available.contains(QRect(placement.topLeft, size)));
    }

    void keepsItsEdgeWhateverItsHeight_data()
    {
        QTest::addColumn<Screen>("screen");
        QTest::addColumn<QRect>("icon");
        QTest::addColumn<bool>("below");

        // 1920 × 1080 at scale 1.5, a 24-pixel tray along the top: an XEmbed tray's icon as Qt reports it there.
        const QRect geometry(0, 0, 1280, 720);
        const QRect trayIcon(1257, 1, 22, 15);
        QTest::newRow("tray that reserves no strip") << Screen { geometry, geometry } << trayIcon << true;
        QTest::newRow("tray that reserves its strip")
            << Screen { geometry, QRect(0, 16, 1280, 704) } << trayIcon << true;
        QTest::newRow("tray along the bottom")
            << Screen { geometry, QRect(0, 0, 1280, 704) } << QRect(1257, 705, 22, 15) << false;
    }

    // The panel's height follows its content; the edge next to the icon stays put, from the shortest panel to the
    // tallest the room allows, and the tallest keeps its margin from the far side of the work area.
    void keepsItsEdgeWhateverItsHeight()
    {
        QFETCH(Screen, screen);
        QFETCH(QRect, icon);
        QFETCH(bool, below);
        const QList<Screen> screens { screen };
        const int margin = 8;
        const QSize shortPanel(380, 300);
        const PanelPlacement first = PanelPlacement::place(icon, QPoint(-1, -1), screens, shortPanel, margin);
        const QRect shortRect(first.topLeft, shortPanel);
        const QSize tallPanel(380, first.maximumHeight);
        const QRect tallRect(
            PanelPlacement::place(icon, QPoint(-1, -1), screens, tallPanel, margin).topLeft, tallPanel);

        if (below)
            QCOMPARE(tallRect.top(), shortRect.top());
        else
            QCOMPARE(tallRect.bottom(), shortRect.bottom());
        QVERIFY(!tallRect.intersects(icon));
        const QRect room = screen.available.adjusted(0, below ? 0 : margin, 0, below ? -margin : 0);
        QVERIFY2(room.contains(tallRect), qPrintable(u"%1 high at %2"_qs.arg(tallRect.height()).arg(tallRect.top())));
    }

    void keptInside_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QPoint>("topLeft");

        // The work area is 1280 × 704 below a 16-pixel strip; the margin is 8.
        QTest::newRow("inside: stays") << QRect(300, 100, 382, 600) << QPoint(300, 100);
        QTest::newRow("inside at the very edges: stays") << QRect(300, 16, 382, 704) << QPoint(300, 16);
        QTest::newRow("grown past the foot") << QRect(300, 200, 382, 600) << QPoint(300, 720 - 8 - 600);
        QTest::newRow("above the top") << QRect(300, -17, 382, 600) << QPoint(300, 16 + 8);
        QTest::newRow("past the foot, too tall for the margins") << QRect(300, 200, 382, 700) << QPoint(300, 16 + 4);
        QTest::newRow("taller than the work area: top edge inside") << QRect(300, 200, 382, 800) << QPoint(300, 16);
    }

    // A window that grew past the work area moves back inside it, and only then.
    void keptInside()
    {
        QFETCH(QRect, frame);
        QFETCH(QPoint, topLeft);
        const QRect available(0, 16, 1280, 704);
        QCOMPARE(PanelPlacement::keptInside(frame, available, 8), topLeft);
        if (frame.height() <= available.height())
            QVERIFY(available.contains(QRect(topLeft, frame.size())));
    }

    void centred_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QPoint>("topLeft");

        QTest::newRow("whole screen") << QRect(0, 0, 1280, 720) << QSize(382, 239) << QPoint(449, 240);
        QTest::newRow("below a top panel, beside a dock")
            << QRect(48, 32, 1232, 768) << QSize(384, 500) << QPoint(48 + 424, 32 + 134);
        QTest::newRow("as tall as the work area") << QRect(0, 32, 1024, 736) << QSize(384, 736) << QPoint(320, 32);
        QTest::newRow("taller and wider than the work area: corner inside")
            << QRect(0, 32, 1024, 736) << QSize(1100, 800) << QPoint(0, 32);
    }

    // A new window's frame stands in the middle of the work area.
    void centred()
    {
        QFETCH(QRect, available);
        QFETCH(QSize, frame);
        QFETCH(QPoint, topLeft);
        QCOMPARE(PanelPlacement::centred(frame, available), topLeft);
    }

    // A tray that reports no icon rectangle: the pointer, where the click was, stands in for it.
    void withoutAnIconRectangle()
    {
        const QList<Screen> screens { { QRect(0, 0, 1280, 800), QRect(0, 0, 1280, 800) },
            { QRect(1280, 0, 1280, 800), QRect(1280, 0, 1280, 770) } };
        const PanelPlacement placement = PanelPlacement::place(QRect(), QPoint(2000, 790), screens, QSize(380, 500), 8);
        QCOMPARE(placement.screen, 1);
        QCOMPARE(placement.topLeft, QPoint(2000 - 190, 770 - 500));
    }
};

QTEST_APPLESS_MAIN(PanelPlacementTest)
#include "PanelPlacementTest.moc"
