// The information lines of a site's actions menu ("PHP 8.5.12", "Quick Deploy on") tell, they do not act: measured
// on the menu as it opens from the row's button, their text and symbol read at 4.5:1 against the menu in light and
// dark palettes, and neither the pointer nor the keyboard can choose them.
#include "PanelFixture.h"
#include "PanelTestHelpers.h"
#include "WindowLooks.h"

#include "app/panel/MenuContentView.h"
#include "app/panel/PanelList.h"
#include "app/panel/ServerSection.h"
#include "app/panel/SiteRow.h"
#include "platform/PanelColors.h"
#include "platform/SymbolIcon.h"

#include <QDir>
#include <QFontMetricsF>
#include <QMenu>
#include <QSet>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QToolButton>

#include <cmath>

using namespace vantry;
using namespace vantry::panelTest;

namespace {

const QString phpLine = u"PHP 8.5.12"_qs;
const QString quickDeployLine = u"Quick Deploy on"_qs;

// A panel listing one site with a PHP version and Quick Deploy on.
struct InformedPanel
{
    InformedPanel()
    {
        QJsonObject server = PanelFixture::server(1, u"web-1"_qs);
        server.insert(u"php_full_versions"_qs, QJsonObject { { u"8.5"_qs, phpLine.mid(4) } });
        QJsonObject site = PanelFixture::site(11, 1, u"shop.example.com"_qs);
        site.insert(u"php_version"_qs, u"8.5"_qs);
        site.insert(u"quick_deploy"_qs, true);
        fixture.serve(u"A"_qs, array({ server }), { { 1, array({ site }) } });
        fixture.refresh();
        fixture.view->show();
        [this] { QVERIFY(QTest::qWaitForWindowExposed(fixture.view.get())); }();
    }

    // Opens the site's actions menu as a click on the row's button does.
    QMenu *openMenu()
    {
        SiteRow *row = fixture.view->list()->section(1)->siteRows().value(0);
        auto *button = row ? row->findChild<QToolButton *>(u"siteActionsButton"_qs) : nullptr;
        if (!button)
            return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        QMenu *menu = nullptr;
        const bool opened = QTest::qWaitFor([&menu] {
            menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            return menu != nullptr;
        });
        return opened && QTest::qWaitForWindowExposed(menu) ? menu : nullptr;
    }

    PanelFixture fixture;
};

// The box round the pixels of `area` that differ from `background`; empty when none does.
QRect inkBounds(const QImage &image, const QRect &area, QRgb background)
{
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != background)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// An information line as drawn: where its symbol and its text lie in the menu's picture. The text ends at the
// line's last ink (nothing follows it: no shortcut, no submenu arrow) and is as wide as the menu's font sets it; the
// symbol is the ink before it.
struct DrawnLine
{
    QRect symbol;
    QRect text;
    QColor background;
};

DrawnLine drawnLine(QMenu *menu, const QImage &image, QAction *action)
{
    DrawnLine line;
    // An item's box reaches over the line the style draws round the menu (Fusion's, inside a frame it counts as
    // none): the item's ink lies within.
    const int edge = menu->style()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, menu) + 1;
    const QRect inside = menu->rect().adjusted(edge, edge, -edge, -edge);
    const QRect row = inPicture(menu, menu, menu->actionGeometry(action) & inside);
    line.background = commonColor(image, row);
    const QRect all = inkBounds(image, row, line.background.rgb());
    if (all.isEmpty())
        return line;
    const qreal ratio = menu->devicePixelRatioF();
    const int advance = int(std::ceil(QFontMetricsF(menu->font()).horizontalAdvance(action->text()) * ratio));
    // A glyph's bearings move its ink a pixel or two either way of its advance.
    const int textLeft = all.right() + 1 - advance - int(std::ceil(2 * ratio));
    line.text = inkBounds(
        image, QRect(QPoint(textLeft, row.top()), QPoint(all.right(), row.bottom())), line.background.rgb());
    line.symbol = inkBounds(image, QRect(row.topLeft(), QPoint(textLeft - 1, row.bottom())), line.background.rgb());
    return line;
}

QString screenshotName(const QString &look)
{
    const QString fontSet = qEnvironmentVariable("VANTRY_TEST_FONT_SET");
    return u"site-menu-"_qs + QString(look).replace(u' ', u'-').remove(u',')
        + (fontSet.isEmpty() ? QString() : u'-' + fontSet)
        + (qEnvironmentVariableIsEmpty("VANTRY_TEST_SUBPIXEL") ? QString() : u"-subpixel"_qs) + u".png"_qs;
}

} // namespace

class MenuInformationTest : public QObject
{
    Q_OBJECT

    QPalette m_light;

private Q_SLOTS:
    void initTestCase()
    {
        SymbolIcon::ensureTheme();
        m_light = QApplication::palette();
        qInfo().noquote() << "style" << QApplication::style()->name();
    }

    void cleanup()
    {
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        QApplication::setPalette(m_light);
    }

    // The text and the symbol of each information line, against the menu row they are drawn on: the text at least
    // 4.5:1 (small text, WCAG AA), and so the symbol, which tells as much as the text does. Qt's own palette, a dark
    // desktop theme's, a dark one whose lists are lighter than its window and a light one of pale colours: a
    // disabled item drawn as the style draws it falls under 2:1 in the first.
    void informationReads_data()
    {
        QTest::addColumn<Look>("look");
        for (const Look look : { Look::light, Look::dark, Look::darkerWithLighterLists, Look::pale })
            QTest::addRow("%s", qPrintable(lookName(look))) << look;
    }

    void informationReads()
    {
        QFETCH(Look, look);
        QApplication::setPalette(lookPalette(look, m_light));
        InformedPanel panel;
        QMenu *menu = panel.openMenu();
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), u"siteActionsMenu"_qs);
        const QImage image = shot(menu);
        QDir().mkpath(QStringLiteral(VANTRY_SCREENSHOT_DIR));
        QVERIFY(image.save(QStringLiteral(VANTRY_SCREENSHOT_DIR) + u'/' + screenshotName(lookName(look))));

        Reading reading;
        for (const QString &title : { phpLine, quickDeployLine }) {
            QAction *action = item(menu, title);
            QVERIFY2(action, qPrintable(title));
            const DrawnLine line = drawnLine(menu, image, action);
            QVERIFY2(!line.text.isEmpty() && !line.symbol.isEmpty(), qPrintable(title));
            // The parts were told apart: the symbol is no wider than the icon, the text about as wide as its advance.
            const qreal ratio = menu->devicePixelRatioF();
            const int iconWidth = int(std::ceil(menu->style()->pixelMetric(QStyle::PM_SmallIconSize) * ratio));
            QVERIFY2(line.symbol.width() <= iconWidth, qPrintable(title));
            const qreal advance = QFontMetricsF(menu->font()).horizontalAdvance(title) * ratio;
            QVERIFY2(std::abs(line.text.width() - advance) <= 3 * ratio + 1,
                qPrintable(u"%1: %2 px of ink, advance %3"_qs.arg(title).arg(line.text.width()).arg(advance)));
            const double text = inkContrast(image, line.text, line.background);
            const double symbol = inkContrast(image, line.symbol, line.background);
            reading.take(title, text, PanelColors::textContrast);
            reading.take(title + u" symbol"_qs, symbol, PanelColors::textContrast);
            qInfo().noquote() << lookName(look) + u","_qs << title << "text" << QString::number(text, 'f', 2)
                              << "symbol" << QString::number(symbol, 'f', 2);
        }
        QCOMPARE(reading.measured, 4);
        QVERIFY2(reading.below.isEmpty(), qPrintable(reading.below.join(u"; "_qs)));
    }

    // The lines are not commands: the pointer over them highlights nothing, a click on them does nothing and leaves
    // the menu open, and the keyboard passes them by on its way through the menu's commands. Their texts are unchanged.
    void informationIsNotACommand()
    {
        InformedPanel panel;
        QMenu *menu = panel.openMenu();
        QVERIFY(menu);
        QList<QAction *> lines;
        for (const QString &title : { phpLine, quickDeployLine }) {
            QAction *action = item(menu, title);
            QVERIFY2(action, qPrintable(title));
            lines << action;
        }
        QCOMPARE(menu->actions().indexOf(lines[0]), 0);
        QCOMPARE(menu->actions().indexOf(lines[1]), 1);
        QSignalSpy triggered(menu, &QMenu::triggered);

        for (QAction *line : std::as_const(lines)) {
            const QRect row = menu->actionGeometry(line);
            const QImage before = shot(menu).copy(inPicture(menu, menu, row));
            QTest::mouseMove(menu, row.center());
            QApplication::processEvents();
            QVERIFY(menu->activeAction() != line);
            QCOMPARE(shot(menu).copy(inPicture(menu, menu, row)), before);
            QTest::mouseClick(menu, Qt::LeftButton, {}, row.center());
            QApplication::processEvents();
            QVERIFY(menu->isVisible());
            QVERIFY(menu->activeAction() != line);
            QCOMPARE(triggered.count(), 0);
        }
        // The pointer does reach the menu: over a command, the command lights up.
        QAction *deploy = item(menu, u"Deploy"_qs);
        const QRect deployRow = menu->actionGeometry(deploy);
        const QImage deployAtRest = shot(menu).copy(inPicture(menu, menu, deployRow));
        QTest::mouseMove(menu, deployRow.center());
        QTRY_COMPARE(menu->activeAction(), deploy);
        QVERIFY(shot(menu).copy(inPicture(menu, menu, deployRow)) != deployAtRest);

        // Down through the whole menu and round again, then up: every command is reached, no information line.
        QSet<QString> reached;
        const int steps = 2 * int(menu->actions().size());
        for (int step = 0; step < steps; ++step) {
            QTest::keyClick(menu, Qt::Key_Down);
            QVERIFY(menu->activeAction());
            QVERIFY2(!lines.contains(menu->activeAction()), qPrintable(menu->activeAction()->text()));
            reached << menu->activeAction()->text();
        }
        for (int step = 0; step < steps; ++step) {
            QTest::keyClick(menu, Qt::Key_Up);
            QVERIFY2(!lines.contains(menu->activeAction()), qPrintable(menu->activeAction()->text()));
        }
        QCOMPARE(reached,
            (QSet<QString> { u"Deploy"_qs, u"Recent Deploys\u2026"_qs, u"Add to Favorites"_qs, u"Open in Ploi"_qs,
                u"Open shop.example.com"_qs }));
        QCOMPARE(triggered.count(), 0);
        for (QAction *line : std::as_const(lines)) {
            line->trigger();
            QCOMPARE(triggered.count(), 0);
        }
    }
};

QTEST_MAIN(MenuInformationTest)
#include "MenuInformationTest.moc"
