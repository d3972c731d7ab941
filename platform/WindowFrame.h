#pragma once

#include <QMargins>

#include <optional>

class QWindow;

namespace vantry {

/// The frame the window manager puts around a top-level window, known before the window is first shown, so the
/// window can be placed where it will stay. On X11 an EWMH window manager tells it on request
/// (`_NET_REQUEST_FRAME_EXTENTS`) for a window that is not mapped yet, as the window's `_NET_FRAME_EXTENTS`. Elsewhere
/// (Wayland, offscreen, a window manager that does not answer) nothing is known.
class WindowFrame
{
public:
    /// Asks the window manager for the frame it will give `window`, creating the native window if needed. The answer
    /// arrives on its own, usually within a round trip; nothing waits for it.
    static void request(QWindow *window);
    /// The frame the window manager has said it gives `window` (left, top, right, bottom), if it has.
    static std::optional<QMargins> extents(QWindow *window);
};

} // namespace vantry
