#pragma once

#include <QMargins>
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
    // The frame a window manager is taken to give a window until it says which: a title bar of about two lines of the
    // desktop font above, and a thin border all round.
    static QMargins assumedFrame();
    // What that frame adds to a window's size.
    static QSize frameRoom();
};

} // namespace vantry
