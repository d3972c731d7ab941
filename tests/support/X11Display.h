#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>

#include <xcb/xcb.h>

namespace vantry::test {

/// "x,y w×h", for failure messages.
QString describe(const QRect &rect);

/// One change of a window's place in the window tree or on the screen, as the X server told it.
struct StructureEvent
{
    uint8_t type = 0; // XCB_CREATE_NOTIFY, XCB_CONFIGURE_NOTIFY, XCB_MAP_NOTIFY, …
    xcb_window_t event = XCB_WINDOW_NONE; // the window it was reported on (the parent for substructure events)
    xcb_window_t window = XCB_WINDOW_NONE;
    QRect rect; // border included, relative to the parent; for create, configure and reparent events
};

/// A connection of the test's own to an X server, with the questions the desktop tests ask of it. Structure events
/// of the windows it selects them on are kept, in the order they came, until taken.
class X11Display
{
public:
    explicit X11Display(const QString &name);
    ~X11Display();
    X11Display(const X11Display &) = delete;
    X11Display &operator=(const X11Display &) = delete;

    bool isConnected() const { return m_root != XCB_WINDOW_NONE; }
    xcb_connection_t *connection() const { return m_connection; }
    xcb_window_t root() const { return m_root; }

    xcb_atom_t atom(const char *name) const;
    /// A property's 32-bit values (cardinals, windows, atoms); empty where it is not set.
    QList<uint32_t> values(xcb_window_t window, const char *name) const;
    QByteArray text(xcb_window_t window, xcb_atom_t property) const;
    void setText(xcb_window_t window, const char *name, const QByteArray &value);

    /// The window that owns a selection (the XEmbed tray's `_NET_SYSTEM_TRAY_S0`); none when nobody does.
    xcb_window_t selectionOwner(const char *selection) const;
    /// Whether a window manager runs: it alone redirects the root window's children.
    bool isManaged() const;
    QList<xcb_window_t> children(xcb_window_t window) const;
    xcb_window_t parent(xcb_window_t window) const;
    /// The child of the root window that holds `window` (its frame under a reparenting window manager).
    xcb_window_t topLevel(xcb_window_t window) const;
    /// A window's rectangle on the screen, border included; empty once it is gone.
    QRect rectOnScreen(xcb_window_t window) const;
    bool isViewable(xcb_window_t window) const;

    void select(xcb_window_t window, uint32_t events);
    /// Waits up to `ms` for events and reads every event in; false if none came.
    bool waitForEvents(int ms);
    /// The structure events read since the last call.
    QList<StructureEvent> takeEvents();

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    QList<StructureEvent> m_events;
};

} // namespace vantry::test
