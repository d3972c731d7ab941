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
    // The window manager frames a window only once it is shown: leave room for a title bar of about two lines of
    // the desktop font and a thin border.
    constexpr int border = 4;
    const int titleBar = 2 * QFontMetrics(QGuiApplication::font()).height();
    const QSize room = screen->availableGeometry().size() - QSize(2 * border, titleBar + 2 * border);
    return grown.boundedTo(room);
}

} // namespace vantry
