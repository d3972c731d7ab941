/*
 * Works out a window's content size from its design size: MenuFont::grown scales it, then
 * boundedTo clamps each dimension to the screen's available area less a frame estimated from the
 * application font.
 */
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

QMargins WindowSize::assumedFrame()
{
    constexpr int border = 4;
    // A 16-pixel font line gives a 32-pixel title bar, so the margins are 4, 36, 4, 4 and
    // frameRoom comes to 8 by 40.
    const int titleBar = 2 * QFontMetrics(QGuiApplication::font()).height();
    return { border, titleBar + border, border, border };
}

QSize WindowSize::frameRoom()
{
    const QMargins frame = assumedFrame();
    return { frame.left() + frame.right(), frame.top() + frame.bottom() };
}

} // namespace vantry
