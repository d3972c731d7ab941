#include "PanelTestHelpers.h"
#include "WindowLooks.h"

#include "app/panel/SymbolLabel.h"
#include "kit/ploi/PloiAPIError.h"
#include "platform/PanelColors.h"
#include "platform/SymbolIcon.h"

#include <QMap>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace vantry;
using namespace vantry::panelTest;

namespace {

// One icon as a widget draws it, and how to swap it.
struct IconSlot
{
    QString name;
    QWidget *widget;
    QRect area; // in the widget
    std::function<QIcon()> icon;
    std::function<void(const QIcon &)> setIcon;
    QSize size;
};

IconSlot toolButtonIcon(QToolButton *button, const QString &name)
{
    return { name, button, button->rect(), [button] { return button->icon(); },
        [button](const QIcon &icon) { button->setIcon(icon); }, button->iconSize() };
}

QList<IconSlot> tabIcons(QWidget *window)
{
    QList<IconSlot> icons;
    QTabBar *bar = window->findChild<QTabWidget *>()->tabBar();
    for (int i = 0; i < bar->count(); ++i)
        icons.append({ u"tab "_qs + bar->tabText(i), bar, bar->tabRect(i), [bar, i] { return bar->tabIcon(i); },
            [bar, i](const QIcon &icon) { bar->setTabIcon(i, icon); }, bar->iconSize() });
    return icons;
}

// The highest contrast of a pixel the icon draws against what lies under it: the window is drawn once with the icon
// and once with a clear one of its size, and the pixels that differ are the icon's. 0 when it draws nothing.
double drawnIconContrast(QWidget *window, const IconSlot &slot)
{
    const QIcon icon = slot.icon();
    QPixmap clear(slot.size);
    clear.fill(Qt::transparent);
    slot.setIcon(QIcon(clear));
    const QImage without = shot(window);
    slot.setIcon(icon);
    const QImage with = shot(window);
    const QRect area = inPicture(slot.widget, window, slot.area) & with.rect();
    double best = 0;
    int drawn = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (with.pixel(x, y) == without.pixel(x, y))
                continue;
            ++drawn;
            best = std::max(best, PanelColors::contrastRatio(with.pixelColor(x, y), without.pixelColor(x, y)));
        }
    }
    return drawn >= 4 ? best : 0;
}

// The lowest contrast of any part of an icon, where each part is measured at its fill rather than at the anti-aliased
// rim around it: every pixel the icon draws whose contrast against what lies under it no neighbour exceeds. A part
// drawn fainter than the rest (a translucent shape in a symbolic icon) shows as a fill of its own. The distinct
// colours of those fills go to `inks`. 0 when the icon draws nothing.
double weakestIconPart(const QImage &with, const QImage &without, const QRect &area, QSet<QRgb> *inks)
{
    const auto contrast = [&](int x, int y) {
        if (!area.contains(x, y) || with.pixel(x, y) == without.pixel(x, y))
            return 1.0;
        return PanelColors::contrastRatio(with.pixelColor(x, y), without.pixelColor(x, y));
    };
    double weakest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const double here = contrast(x, y);
            bool fill = here > 1;
            for (int dy = -1; dy <= 1 && fill; ++dy)
                for (int dx = -1; dx <= 1 && fill; ++dx)
                    fill = contrast(x + dx, y + dy) <= here;
            if (!fill)
                continue;
            inks->insert(with.pixel(x, y));
            weakest = weakest == 0 ? here : std::min(weakest, here);
        }
    }
    return weakest;
}

} // namespace

// The icons of every window read at 3:1 against what they are drawn on, as measured on the drawn pixels: in a light
// and a dark palette, and in a dark one set while the windows are open.
class WindowIconsTest : public QObject
{
    Q_OBJECT

    QPalette m_light;
    QMap<QString, QString> m_lowest;

    void apply(Look look) { QApplication::setPalette(look == Look::light ? m_light : darkPalette()); }

private Q_SLOTS:
    void initTestCase()
    {
        SymbolIcon::ensureTheme();
        m_light = QApplication::palette();
    }

    void cleanup() { QApplication::setPalette(m_light); }

    void cleanupTestCase()
    {
        for (auto it = m_lowest.cbegin(); it != m_lowest.cend(); ++it)
            qInfo().noquote() << "lowest icon contrast," << it.key() << it.value();
    }

    void iconsRead_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<Look>("look");
        for (const QString &window : { u"deploys"_qs, u"settings general"_qs, u"settings about"_qs })
            for (const Look look : { Look::light, Look::dark, Look::darkAfterLight })
                QTest::addRow("%s, %s", qPrintable(window), qPrintable(lookName(look))) << window << look;
    }

    void iconsRead()
    {
        QFETCH(QString, window);
        QFETCH(Look, look);
        apply(look == Look::darkAfterLight ? Look::light : look);
        DemoWindows windows;
        QWidget *shown = nullptr;
        QList<IconSlot> icons;
        if (window == u"deploys") {
            shown = windows.deploysWindow();
            icons << toolButtonIcon(visible<QToolButton>(shown, u"reloadButton"_qs), u"reload"_qs);
        } else if (window == u"settings general") {
            shown = windows.settings(SettingsView::Tab::general);
            icons << tabIcons(shown);
            const QList<QToolButton *> menus = shown->findChildren<QToolButton *>(u"accountMenuButton"_qs);
            QCOMPARE(menus.size(), 2); // one per demo account
            for (QToolButton *button : menus)
                icons << toolButtonIcon(button, u"account menu"_qs);
        } else {
            shown = windows.settings(SettingsView::Tab::about);
            icons << tabIcons(shown)
                  << toolButtonIcon(visible<QToolButton>(shown, u"copyVersionButton"_qs), u"copy"_qs);
        }
        if (look == Look::darkAfterLight)
            apply(Look::dark);

        Reading reading;
        const auto measure = [&] {
            for (const IconSlot &slot : std::as_const(icons))
                reading.take(slot.name, drawnIconContrast(shown, slot), PanelColors::graphicContrast);
        };
        measure();
        if (window == u"settings about") {
            // Once copied, the button shows a check mark.
            auto *copy = visible<QToolButton>(shown, u"copyVersionButton"_qs);
            QTest::mouseClick(copy, Qt::LeftButton);
            icons = { toolButtonIcon(copy, u"copied"_qs) };
            measure();
        }
        m_lowest.insert(window + u", "_qs + lookName(look), reading.summary());
        QVERIFY2(reading.below.isEmpty(), qPrintable(reading.below.join(u"; "_qs)));
    }

    void bannerIconsReadWhole_data()
    {
        QTest::addColumn<Look>("look");
        for (const Look look : { Look::light, Look::dark })
            QTest::addRow("%s", qPrintable(lookName(look))) << look;
    }

    // Every part of a banner's icons reads at 3:1 on the banner's fill, not only its strongest: the demo's failed
    // deploy, the server Ploi cannot reach, and an account whose refresh failed.
    void bannerIconsReadWhole()
    {
        QFETCH(Look, look);
        apply(look);
        DemoPanel demo;
        ServerStore &store = demo.app.store();
        store.recordError(PloiAPIError::makeServer(502), store.accounts().first().id);
        demo.view.renderNow();
        DemoWindows::settle(&demo.view);

        Reading reading;
        for (const QString &name : { u"accountErrorBanner"_qs, u"deployFailureBanner"_qs, u"serverStatusBanner"_qs }) {
            QWidget *banner = visible(&demo.view, name);
            QVERIFY2(banner, qPrintable(name));
            const QList<SymbolLabel *> icons = banner->findChildren<SymbolLabel *>();
            QVERIFY(!icons.isEmpty());
            for (SymbolLabel *icon : icons) {
                const QPixmap drawn = icon->pixmap();
                QPixmap clear(drawn.size());
                clear.setDevicePixelRatio(drawn.devicePixelRatio());
                clear.fill(Qt::transparent);
                icon->setPixmap(clear);
                const QImage without = shot(&demo.view);
                icon->setPixmap(drawn);
                const QImage with = shot(&demo.view);
                QSet<QRgb> inks;
                const double weakest
                    = weakestIconPart(with, without, inPicture(icon, &demo.view, icon->rect()) & with.rect(), &inks);
                QStringList colors;
                for (const QRgb ink : std::as_const(inks))
                    colors << QColor(ink).name();
                colors.sort();
                reading.take(name + u' ' + icon->symbol() + u" (inks "_qs + colors.join(u", "_qs) + u')', weakest,
                    PanelColors::graphicContrast);
            }
        }
        m_lowest.insert(u"banners, "_qs + lookName(look), reading.summary());
        QVERIFY2(reading.below.isEmpty(), qPrintable(reading.below.join(u"; "_qs)));
    }
};

QTEST_MAIN(WindowIconsTest)
#include "WindowIconsTest.moc"
