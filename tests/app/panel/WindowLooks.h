#pragma once

#include "DemoPanel.h"

#include "app/panel/DeploysView.h"
#include "app/shell/SettingsView.h"
#include "app/shell/SettingsWindow.h"

#include <QImage>
#include <QPalette>
#include <QStringList>

#include <memory>

namespace vantry::panelTest {

// The palettes the windows are seen in: Qt's own light one, a dark desktop theme's, the dark one set while the
// windows are open in the light one, a dark theme whose lists are lighter than its window, and a light theme of
// pale colours.
enum class Look { light, dark, darkAfterLight, darkerWithLighterLists, pale };
QString lookName(Look look);
// The palette of a look; `light` is Qt's own.
QPalette lookPalette(Look look, const QPalette &light);

// The windows of the demo as a user first sees it, built for one test row.
struct DemoWindows
{
    DemoPanel demo;
    std::unique_ptr<DeploysView> deploys;

    // The settings window on one tab.
    SettingsWindow *settings(SettingsView::Tab tab);
    // The failed deploy's deploys window, its log loaded.
    QWidget *deploysWindow();
    static void settle(QWidget *window);
};

// The window as drawn, addressed in device pixels.
QImage shot(QWidget *window);
// `rect` of `widget` in the device pixels of `window`'s picture.
QRect inPicture(const QWidget *widget, const QWidget *window, const QRect &rect);
// Whether the whole widget shows: not hidden, scrolled away or cut off by a parent.
bool wholeOnScreen(const QWidget *widget, const QWidget *window);

// The contrasts measured in one row: the lowest, and those below the bar.
struct Reading
{
    double lowest = 21;
    QString lowestName;
    QStringList below;
    int measured = 0;

    void take(const QString &name, double contrast, double bar);
    QString summary() const;
};

} // namespace vantry::panelTest

Q_DECLARE_METATYPE(vantry::panelTest::Look)
