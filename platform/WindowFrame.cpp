#include "platform/WindowFrame.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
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

xcb_window_t rootWindow(xcb_connection_t *connection)
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// A window manager is the one client that redirects the root window's children to itself.
bool windowManagerRuns(xcb_connection_t *connection)
{
    const auto cookie = xcb_get_window_attributes(connection, rootWindow(connection));
    const ReplyPointer<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(connection, cookie, nullptr), &std::free);
    return reply && (reply->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
}

// Whether the running window manager lists `feature` among what it supports (_NET_SUPPORTED on the root window).
bool supports(xcb_connection_t *connection, xcb_atom_t feature)
{
    static const xcb_atom_t supported = atom(connection, "_NET_SUPPORTED");
    const auto cookie = xcb_get_property(connection, false, rootWindow(connection), supported, XCB_ATOM_ATOM, 0, 4096);
    const ReplyPointer<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32)
        return false;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    return std::find(atoms, atoms + count, feature) != atoms + count;
}

} // namespace

WindowFrame::WindowFrame(QWindow *window, QObject *parent)
    : QObject(parent)
    , m_window(window)
{
    if (x11Connection())
        qApp->installNativeEventFilter(this);
}

WindowFrame::~WindowFrame()
{
    if (qApp)
        qApp->removeNativeEventFilter(this);
}

bool WindowFrame::request()
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !m_window || !windowManagerRuns(connection))
        return false;
    const xcb_atom_t type = requestAtom(connection);
    if (type == XCB_ATOM_NONE || !supports(connection, type))
        return false;
    m_id = xcb_window_t(m_window->winId());
    m_extentsAtom = extentsAtom(connection);
    // A client message to the root window, as the EWMH asks; the answer is a property on the window.
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = m_id;
    event.type = type;
    xcb_send_event(connection, false, rootWindow(connection),
        XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
        reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
    return true;
}

std::optional<QMargins> WindowFrame::extents() const
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !m_window || !m_window->handle())
        return std::nullopt;
    if (!windowManagerRuns(connection))
        return QMargins();
    const auto id = xcb_window_t(m_window->winId());
    const auto cookie = xcb_get_property(connection, false, id, extentsAtom(connection), XCB_ATOM_CARDINAL, 0, 4);
    const ReplyPointer<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32
        || xcb_get_property_value_length(reply.get()) != 4 * sizeof(uint32_t))
        return std::nullopt;
    // Left, right, top, bottom, in the screen's pixels.
    const auto *value = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    const qreal ratio = m_window->devicePixelRatio();
    const auto logical = [ratio](uint32_t pixels) { return int(std::lround(pixels / ratio)); };
    return QMargins(logical(value[0]), logical(value[2]), logical(value[1]), logical(value[3]));
}

bool WindowFrame::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (m_id == 0 || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto *change = static_cast<const xcb_property_notify_event_t *>(message);
    if (change->window == m_id && change->atom == m_extentsAtom && change->state == XCB_PROPERTY_NEW_VALUE)
        Q_EMIT told();
    // Qt reads the frame anew from the same event.
    return false;
}

} // namespace vantry
