#pragma once

#include <QSize>

class QScreen;

namespace vantry {

// The size of a window's content from the design's: grown with the desktop font as the texts inside it are
// (MenuFont::grown), yet no larger than the work area of the screen leaves for the window and its frame.
class WindowSize
{
public:
    // On the primary screen when `screen` is null.
    static QSize of(const QSize &design, const QScreen *screen = nullptr);
    // What a window manager's frame may add to a window it has not framed yet: a title bar of about two lines of the
    // desktop font and a thin border.
    static QSize frameRoom();
};

} // namespace vantry
