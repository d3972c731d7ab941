#include "app/panel/WindowSize.h"

#include "app/panel/MenuFont.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

namespace vantry {

QSize WindowSize::of(const QSize &design, const QScreen *screen)
{
    const QSize grown = MenuFont::grown(design);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return grown;
    // The window manager frames a window only once it is shown.
    return grown.boundedTo(screen->availableGeometry().size() - frameRoom());
}

QSize WindowSize::frameRoom()
{
    constexpr int border = 4;
    const int titleBar = 2 * QFontMetrics(QGuiApplication::font()).height();
    return { 2 * border, titleBar + 2 * border };
}

} // namespace vantry
