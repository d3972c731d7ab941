/*
 * Provides the shared helpers of the window tests. They name the looks and map each one to its
 * palette, and build the demo's settings and deploys windows and wait until they show. Windows are
 * grabbed into images addressed in device pixels, and widget rectangles are mapped into those
 * images. Other helpers tell whether a widget shows whole, and gather contrast readings against a
 * bar.
 */
#include "WindowLooks.h"

#include "PanelTestHelpers.h"

#include <QTest>

#include <cmath>

namespace vantry::panelTest {

QString lookName(Look look)
{
    switch (look) {
    case Look::light: return u"light"_qs;
    case Look::dark: return u"dark"_qs;
    case Look::darkAfterLight: return u"dark after light"_qs;
    case Look::darkerWithLighterLists: return u"darker, lighter lists"_qs;
    case Look::pale: return u"pale"_qs;
    }
    // Reached only for a value outside the enumerators.
    return {};
}

QPalette lookPalette(Look look, const QPalette &light)
{
    switch (look) {
    case Look::light: return light;
    case Look::dark:
    case Look::darkAfterLight: return darkPalette();
    case Look::darkerWithLighterLists: return darkerPalette();
    case Look::pale: return palePalette();
    }
    return light;
}

SettingsWindow *DemoWindows::settings(SettingsView::Tab tab)
{
    demo.app.openSettings();
    SettingsWindow *window = demo.app.settingsWindow();
    window->view()->setTab(tab);
    settle(window);
    return window;
}

QWidget *DemoWindows::deploysWindow()
{
    const DeployFailure failure = demo.app.store().failedDeploys().first();
    const std::optional<QString> selection
        = failure.deployment ? std::optional<QString>(failure.deployment->id) : std::nullopt;
    // The window's content, as the window holds it.
    deploys = std::make_unique<DeploysView>(demo.app.store(), failure.site, std::nullopt, selection);
    deploys->resize(860, 540);
    deploys->show();
    // QTRY_VERIFY returns from its enclosing function, so it runs in a void lambda; on failure it
    // records the failure, and this method still goes on.
    [this] { QTRY_VERIFY(deploys->detail() && visible(deploys.get(), u"copyLogButton"_qs)); }();
    settle(deploys.get());
    return deploys.get();
}

void DemoWindows::settle(QWidget *window)
{
    [window] { QVERIFY(QTest::qWaitForWindowExposed(window)); }();
    QApplication::processEvents();
}

QImage shot(QWidget *window)
{
    QApplication::processEvents();
    QImage image = window->grab().toImage();
    // With a ratio of 1, pixel(x, y) indexes device pixels directly, matching inPicture.
    image.setDevicePixelRatio(1);
    return image;
}

QRect inPicture(const QWidget *widget, const QWidget *window, const QRect &rect)
{
    const qreal ratio = window->devicePixelRatioF();
    const QRect logical(widget->mapTo(window, rect.topLeft()), rect.size());
    // Rounds outwards so partly covered pixels are included: at ratio 1.5, logical columns 3 to 7
    // become device columns 4 to 11.
    return QRect(QPoint(int(std::floor(logical.left() * ratio)), int(std::floor(logical.top() * ratio))),
        QPoint(int(std::ceil((logical.right() + 1) * ratio)) - 1, int(std::ceil((logical.bottom() + 1) * ratio)) - 1));
}

bool wholeOnScreen(const QWidget *widget, const QWidget *window)
{
    if (!widget->isVisible())
        return false;
    const QRect whole(widget->mapTo(window, QPoint()), widget->size());
    QRect shown = whole;
    // Cut down by every ancestor up to the window, so scrolling or clipping by any parent shows as
    // a smaller rectangle.
    for (const QWidget *up = widget->parentWidget(); up && up != window; up = up->parentWidget())
        shown &= QRect(up->mapTo(window, QPoint()), up->size());
    return shown == whole && window->rect().contains(whole);
}

void Reading::take(const QString &name, double contrast, double bar)
{
    ++measured;
    if (contrast < lowest) {
        lowest = contrast;
        lowestName = name;
    }
    // Only contrasts strictly under the bar fail; one equal to it passes.
    if (contrast < bar)
        below << name + u": "_qs + QString::number(contrast, 'f', 2);
}

QString Reading::summary() const
{
    return QString::number(lowest, 'f', 2) + u" ("_qs + lowestName + u')';
}

} // namespace vantry::panelTest
