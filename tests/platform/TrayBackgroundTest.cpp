#include "platform/TrayBackground.h"
#include "platform/PanelColors.h"

#include <QPainter>
#include <QWidget>
#include <QTest>

using namespace vantry;

class TrayBackgroundTest : public QObject
{
    Q_OBJECT

private slots:
    void contrastRatio_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("expected");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("either order") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
        QTest::newRow("equal") << QColor(0x20, 0x20, 0x20) << QColor(0x20, 0x20, 0x20) << 1.0;
        // The WCAG reference pair at the edge of the 4.5:1 text minimum.
        QTest::newRow("#767676 on white") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
    }

    void contrastRatio()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, expected);
        QVERIFY2(qAbs(PanelColors::contrastRatio(a, b) - expected) < 0.01,
            qPrintable(QString::number(PanelColors::contrastRatio(a, b))));
    }

    void edgeColor_data()
    {
        QTest::addColumn<QColor>("tray");
        QTest::newRow("dark tray") << QColor(0x20, 0x20, 0x20);
        QTest::newRow("light tray") << QColor(0xf0, 0xf0, 0xf0);
    }

    // The glyph in the middle and a neighbour's pixels touching the edge do not count.
    void edgeColor()
    {
        QFETCH(QColor, tray);
        QImage grab(22, 22, QImage::Format_RGB32);
        grab.fill(tray);
        QPainter painter(&grab);
        painter.fillRect(3, 3, 16, 16, Qt::white);
        painter.fillRect(0, 10, 1, 4, Qt::red);
        painter.end();
        QCOMPARE(TrayBackground::edgeColor(grab), std::optional<QColor>(tray));
    }

    // The tray as it is on screen: a window of the tray's colour where the icon sits.
    void sampledFromTheScreen_data() { edgeColor_data(); }
    void sampledFromTheScreen()
    {
        QFETCH(QColor, tray);
        QWidget window;
        window.setWindowFlags(Qt::FramelessWindowHint);
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, tray);
        window.setPalette(palette);
        window.setGeometry(40, 30, 120, 32);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(TrayBackground::sample(QRect(50, 35, 22, 22)), std::optional<QColor>(tray));
    }

    void nothingToSee()
    {
        QVERIFY(!TrayBackground::edgeColor(QImage()));
        // A StatusNotifierItem host gives the icon no geometry.
        QVERIFY(!TrayBackground::sample(QRect()));
    }
};

QTEST_MAIN(TrayBackgroundTest)
#include "TrayBackgroundTest.moc"
