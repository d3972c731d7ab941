/*
 * Asks an X11 EWMH window manager what frame it will give a window that is not mapped yet, and
 * reads the answer. request() checks that a window manager redirects the root window and lists
 * `_NET_REQUEST_FRAME_EXTENTS`, skips one named "Fluxbox", and sends the client message. The
 * answer arrives as the window's `_NET_FRAME_EXTENTS` property. nativeEventFilter() sees that
 * property change, drops the cached read and emits told(). extents() reads the property once,
 * caches it, and converts it to logical pixels; all instances share the atoms, which are interned
 * once.
 */
#include "platform/WindowFrame.h"

#include "platform/X11Connection.h"

#include <QWindow>

#include <array>
#include <cmath>

namespace vantry {

namespace {

// Each X request below that waits for its reply stops the start-up for a round trip to the X server, so the
// questions asked together are sent together.
struct Atoms
{
    xcb_atom_t request = XCB_ATOM_NONE;
    xcb_atom_t extents = XCB_ATOM_NONE;
    xcb_atom_t supported = XCB_ATOM_NONE;
    xcb_atom_t check = XCB_ATOM_NONE;
    xcb_atom_t name = XCB_ATOM_NONE;
};

// Interned once per process.
const Atoms &atoms(xcb_connection_t *connection)
{
    // The lambda runs on the first call only, so the connection passed on later calls is never
    // used.
    static const Atoms interned = [connection] {
        const auto values = internAtoms(connection,
            std::array { "_NET_REQUEST_FRAME_EXTENTS", "_NET_FRAME_EXTENTS", "_NET_SUPPORTED",
                "_NET_SUPPORTING_WM_CHECK", "_NET_WM_NAME" });
        // The values come back in the order of the names above.
        return Atoms { values[0], values[1], values[2], values[3], values[4] };
    }();
    return interned;
}

xcb_window_t rootWindow(xcb_connection_t *connection)
{
    // Takes the root of the first screen the server lists.
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

xcb_get_window_attributes_cookie_t askRootAttributes(xcb_connection_t *connection)
{
    return xcb_get_window_attributes(connection, rootWindow(connection));
}

// A window manager is the one client that redirects the root window's children to itself.
bool windowManagerRuns(xcb_connection_t *connection, xcb_get_window_attributes_cookie_t rootAttributes)
{
    const auto reply = owned(xcb_get_window_attributes_reply(connection, rootAttributes, nullptr));
    // A failed request gives no reply and counts as no window manager.
    return reply && (reply->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
}

template<typename Value> QList<Value> values(xcb_connection_t *connection, xcb_get_property_cookie_t cookie)
{
    const auto reply = owned(xcb_get_property_reply(connection, cookie, nullptr));
    // The reply's format is bits per item; a mismatch with Value's size gives an empty list
    // instead of misread memory.
    if (!reply || reply->format != 8 * sizeof(Value))
        return {};
    const auto *first = static_cast<const Value *>(xcb_get_property_value(reply.get()));
    // The value length is in bytes, so 20 bytes of 32-bit atoms give 5 entries.
    return QList<Value>(first, first + xcb_get_property_value_length(reply.get()) / int(sizeof(Value)));
}

} // namespace

WindowFrame::WindowFrame(QWindow *window, QObject *parent)
    : QObject(parent)
    , m_window(window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !window)
        return;
    m_id = xcb_window_t(window->winId());
    m_extentsAtom = atoms(connection).extents;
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
    if (!connection || !m_window)
        return false;
    const Atoms &names = atoms(connection);
    const xcb_window_t root = rootWindow(connection);
    // All three requests go out before any reply is awaited, so together they cost one round trip.
    const auto rootAttributes = askRootAttributes(connection);
    // The length is counted in 32-bit units, so up to 4096 atoms are read.
    const auto supported = xcb_get_property(connection, false, root, names.supported, XCB_ATOM_ATOM, 0, 4096);
    const auto check = xcb_get_property(connection, false, root, names.check, XCB_ATOM_WINDOW, 0, 1);
    const bool managed = windowManagerRuns(connection, rootAttributes);
    const QList<xcb_atom_t> features = values<xcb_atom_t>(connection, supported);
    const QList<xcb_window_t> checkWindow = values<xcb_window_t>(connection, check);
    if (!managed || !features.contains(names.request))
        return false;
    // Fluxbox lists the request among what it supports, yet answers it only for windows it already manages: an
    // answer would never come.
    if (!checkWindow.isEmpty()) {
        // Read as 8-bit items; a name stored in another format gives an empty list and is not
        // matched.
        const auto name = values<char>(connection,
            xcb_get_property(
                connection, false, checkWindow.constFirst(), names.name, XCB_GET_PROPERTY_TYPE_ANY, 0, 64));
        if (QByteArrayView(name.constData(), name.size()) == "Fluxbox")
            return false;
    }
    // A client message to the root window, as the EWMH asks; the answer is a property on the window.
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    // The frame is asked for this window; the message's data words stay zero.
    event.window = m_id;
    event.type = names.request;
    xcb_send_event(connection, false, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
        reinterpret_cast<const char *>(&event));
    // Flushed so that the message leaves now rather than with some later request.
    xcb_flush(connection);
    return true;
}

std::optional<QMargins> WindowFrame::extents() const
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || m_id == 0 || !m_window)
        return std::nullopt;
    if (!m_read) {
        // Both requests are sent before either reply is read, for one round trip.
        const auto told = xcb_get_property(connection, false, m_id, m_extentsAtom, XCB_ATOM_CARDINAL, 0, 4);
        const auto rootAttributes = askRootAttributes(connection);
        const QList<uint32_t> value = values<uint32_t>(connection, told);
        // Without a window manager four zeros are cached, which means no frame. With one, a
        // missing property is cached as an empty list, which gives no answer until the property
        // changes.
        m_read = windowManagerRuns(connection, rootAttributes) ? value : QList<uint32_t>(4, 0);
    }
    if (m_read->size() != 4)
        return std::nullopt;
    const QList<quint32> &value = *m_read;
    const qreal ratio = m_window->devicePixelRatio();
    const auto logical = [ratio](uint32_t pixels) { return int(std::lround(pixels / ratio)); };
    // The property holds left, right, top and bottom, and QMargins takes left, top, right and
    // bottom, hence the indices 0, 2, 1 and 3. For example, at ratio 2 the property {4, 4, 30, 4}
    // gives the margins (2, 15, 2, 2).
    return QMargins(logical(value[0]), logical(value[2]), logical(value[1]), logical(value[3]));
}

bool WindowFrame::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (m_id == 0 || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The high bit marks events sent by another client; masking it matches those too.
    if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto *change = static_cast<const xcb_property_notify_event_t *>(message);
    if (change->window != m_id || change->atom != m_extentsAtom)
        return false;
    // Dropped on deletion as well, so the next extents() reads again; only a new value emits
    // told().
    m_read.reset();
    if (change->state == XCB_PROPERTY_NEW_VALUE)
        Q_EMIT told();
    // Qt reads the frame anew from the same event.
    return false;
}

} // namespace vantry
