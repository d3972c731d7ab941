#include "app/shell/PanelPlacement.h"

#include <QTest>

using namespace vantry;
using Screen = PanelPlacement::Screen;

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

        // The panel is 380 × 500.
        const Screen plain { QRect(0, 0, 1280, 800), QRect(0, 0, 1280, 800) };
        // A 32-pixel panel along the top reserves its strip; the tray sits in it.
        const Screen topBar { QRect(0, 0, 1280, 800), QRect(0, 32, 1280, 768) };
        // A 40-pixel panel along the bottom.
        const Screen bottomBar { QRect(0, 0, 1280, 800), QRect(0, 0, 1280, 760) };
        // Right of a 1280 × 800 primary screen, its tray at the top of a 1920 × 1080 one.
        const Screen secondTopBar { QRect(1280, 0, 1920, 1080), QRect(1280, 28, 1920, 1052) };

        QTest::newRow("below the icon, centred")
            << QList<Screen> { plain } << QRect(600, 4, 24, 24) << 0 << QPoint(421, 31);
        QTest::newRow("clear of a top panel")
            << QList<Screen> { topBar } << QRect(600, 2, 24, 24) << 0 << QPoint(421, 32);
        QTest::newRow("above the icon, clear of a bottom panel")
            << QList<Screen> { bottomBar } << QRect(600, 768, 24, 24) << 0 << QPoint(421, 260);
        QTest::newRow("kept inside at the right edge")
            << QList<Screen> { topBar } << QRect(1250, 2, 24, 24) << 0 << QPoint(900, 32);
        QTest::newRow("on the second screen")
            << QList<Screen> { plain, secondTopBar } << QRect(3160, 2, 24, 24) << 1 << QPoint(2820, 29);
        QTest::newRow("on the primary of two")
            << QList<Screen> { bottomBar, secondTopBar } << QRect(10, 770, 24, 24) << 0 << QPoint(0, 260);
    }

    // The whole panel lies in the work area of its icon's screen, next to the icon.
    void place()
    {
        QFETCH(QList<Screen>, screens);
        QFETCH(QRect, icon);
        QFETCH(int, screen);
        QFETCH(QPoint, topLeft);
        const QSize size(380, 500);
        const PanelPlacement placement = PanelPlacement::place(icon, QPoint(-1, -1), screens, size);
        QCOMPARE(placement.screen, screen);
        QCOMPARE(placement.topLeft, topLeft);
        QVERIFY(screens.at(screen).available.contains(QRect(placement.topLeft, size)));
    }

    // A tray that reports no icon rectangle: the pointer, where the click was, stands in for it.
    void withoutAnIconRectangle()
    {
        const QList<Screen> screens { { QRect(0, 0, 1280, 800), QRect(0, 0, 1280, 800) },
            { QRect(1280, 0, 1280, 800), QRect(1280, 0, 1280, 770) } };
        const PanelPlacement placement = PanelPlacement::place(QRect(), QPoint(2000, 790), screens, QSize(380, 500));
        QCOMPARE(placement.screen, 1);
        QCOMPARE(placement.topLeft, QPoint(2000 - 190, 770 - 500));
    }
};

QTEST_APPLESS_MAIN(PanelPlacementTest)
#include "PanelPlacementTest.moc"
