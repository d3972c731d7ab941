#include "support/X11WindowWatch.h"

#include <QElapsedTimer>

namespace vantry::test {

namespace {

xcb_window_t findWindow(const X11Display &display, xcb_window_t parent, const QByteArray &title, int depth)
{
    const xcb_atom_t name = display.atom("_NET_WM_NAME");
    for (const xcb_window_t window : display.children(parent)) {
        if ((display.text(window, name) == title || display.text(window, XCB_ATOM_WM_NAME) == title)
            && !display.text(window, XCB_ATOM_WM_CLASS).isEmpty())
            return window;
        if (depth < 3)
            if (const xcb_window_t inside = findWindow(display, window, title, depth + 1))
                return inside;
    }
    return XCB_WINDOW_NONE;
}

// The frame the user sees: as the window manager says it drew it (_NET_FRAME_EXTENTS), which leaves out the
// invisible borders a compositing one draws around it; else the window it put the client in.
Placement placement(const X11Display &display, xcb_window_t client)
{
    const QRect rect = display.rectOnScreen(client);
    if (const QList<uint32_t> extents = display.values(client, "_NET_FRAME_EXTENTS"); extents.size() == 4)
        return { rect, rect.marginsAdded(QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3]))) };
    return { rect, display.rectOnScreen(display.topLevel(client)) };
}

// The top-level window's rectangles from its map on, from the root window's events in the order they came.
QList<QRect> fromTheMap(const QList<StructureEvent> &events, xcb_window_t root, xcb_window_t topLevel)
{
    QList<QRect> rects;
    QRect rect;
    bool mapped = false;
    for (const StructureEvent &event : events) {
        if (event.event != root || event.window != topLevel)
            continue;
        if (event.type == XCB_CREATE_NOTIFY || event.type == XCB_CONFIGURE_NOTIFY)
            rect = event.rect;
        else if (event.type == XCB_MAP_NOTIFY)
            mapped = true;
        if (mapped && rect.isValid() && (rects.isEmpty() || rects.constLast() != rect))
            rects.append(rect);
    }
    return rects;
}

} // namespace

QString Placement::text() const
{
    return QStringLiteral("client ") + describe(client) + QStringLiteral(", frame ") + describe(frame);
}

WindowWatch watchWindow(X11Display &display, const QProcess &application, const QByteArray &title, int watchMs)
{
    QElapsedTimer clock;
    clock.start();
    xcb_window_t client = XCB_WINDOW_NONE;
    while (clock.elapsed() < 20000 && application.state() == QProcess::Running) {
        if (client == XCB_WINDOW_NONE) {
            client = findWindow(display, display.root(), title, 0);
            // Its own moves and resizes, once it is inside a frame.
            if (client != XCB_WINDOW_NONE)
                display.select(client, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
        }
        if (client != XCB_WINDOW_NONE && display.isViewable(client))
            break;
        display.waitForEvents(5);
    }
    if (client == XCB_WINDOW_NONE || !display.isViewable(client))
        return {};

    WindowWatch watch { { placement(display, client) }, {} };
    QElapsedTimer watching;
    watching.start();
    while (watching.elapsed() < watchMs) {
        display.waitForEvents(5);
        if (const Placement now = placement(display, client);
            now != watch.placements.constLast() && now.client.isValid())
            watch.placements.append(now);
    }
    watch.topLevel = fromTheMap(display.takeEvents(), display.root(), display.topLevel(client));
    return watch;
}

} // namespace vantry::test
