#include "platform/WindowFrame.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace vantry {

namespace {

xcb_connection_t *x11Connection()
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

template<typename Reply> using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const auto cookie = xcb_intern_atom(connection, false, uint16_t(std::strlen(name)), name);
    const ReplyPointer<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Interned once per process: each costs a round trip to the X server.
xcb_atom_t requestAtom(xcb_connection_t *connection)
{
    static const xcb_atom_t request = atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    return request;
}

xcb_atom_t extentsAtom(xcb_connection_t *connection)
{
    static const xcb_atom_t extents = atom(connection, "_NET_FRAME_EXTENTS");
    return extents;
}

} // namespace

void WindowFrame::request(QWindow *window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !window)
        return;
    const auto id = xcb_window_t(window->winId());
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_atom_t type = requestAtom(connection);
    if (!screen || type == XCB_ATOM_NONE)
        return;
    // A client message to the root window, as the EWMH asks; the reply is a property on the window.
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = type;
    xcb_send_event(connection, false, screen->root,
        XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
        reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
}

std::optional<QMargins> WindowFrame::extents(QWindow *window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !window || !window->handle())
        return std::nullopt;
    const auto id = xcb_window_t(window->winId());
    const auto cookie = xcb_get_property(connection, false, id, extentsAtom(connection), XCB_ATOM_CARDINAL, 0, 4);
    const ReplyPointer<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32
        || xcb_get_property_value_length(reply.get()) != 4 * sizeof(uint32_t))
        return std::nullopt;
    // Left, right, top, bottom, in the screen's pixels.
    const auto *value = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    const qreal ratio = window->devicePixelRatio();
    const auto logical = [ratio](uint32_t pixels) { return int(std::lround(pixels / ratio)); };
    return QMargins(logical(value[0]), logical(value[2]), logical(value[1]), logical(value[3]));
}

} // namespace vantry
