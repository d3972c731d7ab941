#pragma once

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QWindow>

#include <optional>

namespace vantry {

/// The frame the window manager puts around one top-level window, known before the window is first shown, so the
/// window can be mapped where it will stay. On X11 an EWMH window manager tells it on request
/// (`_NET_REQUEST_FRAME_EXTENTS`) for a window that is not mapped yet, as the window's `_NET_FRAME_EXTENTS`; where no
/// window manager runs, a window gets no frame. Elsewhere (Wayland, offscreen, a window manager that tells nothing
/// before it frames the window) nothing is known.
class WindowFrame : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    /// Creates the native window of `window` if needed.
    explicit WindowFrame(QWindow *window, QObject *parent = nullptr);
    ~WindowFrame() override;

    /// Asks the window manager for the frame it will give the window. True when an answer is to come (told() then),
    /// usually within a round trip; false where none will: off X11, without a window manager, or under one that does
    /// not answer. Nothing waits for it.
    bool request();
    /// The frame (left, top, right, bottom, in the window's logical pixels) the window manager has said it gives the
    /// window; no frame where no window manager runs.
    std::optional<QMargins> extents() const;

Q_SIGNALS:
    /// The window manager has said (again) what frame it gives the window.
    void told();

protected:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    QPointer<QWindow> m_window;
    // The native window's id, and the atom the answer comes as (none off X11).
    quint32 m_id = 0;
    quint32 m_extentsAtom = 0;
    // What was last read (left, right, top, bottom, in the screen's pixels; no frame without a window manager),
    // read anew once the window manager has changed it.
    mutable std::optional<QList<quint32>> m_read;
};

} // namespace vantry
