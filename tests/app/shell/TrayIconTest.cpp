#include "app/shell/TrayItem.h"
#include "platform/PanelColors.h"
#include "platform/SymbolIcon.h"

#include <QPainter>
#include <QTest>

using namespace vantry;

class TrayIconTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Q_INIT_RESOURCE(resources);
        SymbolIcon::ensureTheme();
    }

    void glyphStandsOutFromTheTray_data()
    {
        QTest::addColumn<bool>("warning");
        QTest::addColumn<QColor>("tray");
        for (const bool warning : { false, true }) {
            for (const QColor &tray : { QColor(0x20, 0x20, 0x20), QColor(0xf0, 0xf0, 0xf0) }) {
                const QString name = (warning ? u"warning on "_qs : u"icon on "_qs) + tray.name();
                QTest::newRow(qPrintable(name)) << warning << tray;
            }
        }
    }

    // WCAG's minimum for graphics: 3:1 between the glyph and the tray it sits on.
    void glyphStandsOutFromTheTray()
    {
        QFETCH(bool, warning);
        QFETCH(QColor, tray);
        const QColor glyph = TrayItem::glyphColor(tray);
        const QIcon icon = warning ? TrayItem::warningIcon(glyph) : TrayItem::menuBarIcon(glyph);
        const QImage drawn = icon.pixmap(22, 22).toImage().convertToFormat(QImage::Format_ARGB32);
        QImage onTray(drawn.size(), QImage::Format_RGB32);
        onTray.fill(tray);
        QPainter(&onTray).drawImage(0, 0, drawn);

        int covered = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                if (qAlpha(drawn.pixel(x, y)) < 230)
                    continue; // edge pixels blend with the tray by design
                ++covered;
                const QColor seen = onTray.pixelColor(x, y);
                QVERIFY2(
                    PanelColors::contrastRatio(seen, tray) >= 3.0, qPrintable(seen.name() + u" on "_qs + tray.name()));
            }
        }
        QVERIFY2(covered >= 20, "the icon draws a glyph");
    }

    void iconColorFollowsTheTray_data()
    {
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("tray");
        // A light desktop palette over a dark tray, and a dark one over a light tray.
        QTest::newRow("dark text, dark tray") << QColor(0x1e, 0x1e, 0x1e) << QColor(0x20, 0x20, 0x20);
        QTest::newRow("light text, light tray") << QColor(0xf2, 0xf2, 0xf2) << QColor(0xf0, 0xf0, 0xf0);
    }

    // Once the tray's colour has been seen the glyph stands out from it, whatever the palette says; before, the
    // palette's text colour is the guess.
    void iconColorFollowsTheTray()
    {
        QFETCH(QColor, text);
        QFETCH(QColor, tray);
        QPalette palette;
        palette.setColor(QPalette::WindowText, text);
        QCOMPARE(TrayItem::iconColor(std::nullopt, palette), text);
        const QColor glyph = TrayItem::iconColor(tray, palette);
        QCOMPARE(glyph, TrayItem::glyphColor(tray));
        QVERIFY(PanelColors::contrastRatio(glyph, tray) >= 3.0);
    }

    // Tray hosts that recolour symbolic icons for their panel draw these by name.
    void iconsNameTheirSymbolicIcons()
    {
        QCOMPARE(TrayItem::menuBarIcon(Qt::black).name(), u"com.corvanek.vantry-symbolic"_qs);
        QCOMPARE(TrayItem::warningIcon(Qt::black).name(), u"dialog-warning-symbolic"_qs);
    }
};

QTEST_MAIN(TrayIconTest)
#include "TrayIconTest.moc"
