/*
 * Wraps one xcb connection for desktop tests. Each query sends a request and blocks on its reply,
 * which is freed through Reply. A failed request gives an empty or none result. waitForEvents
 * drains whatever the server has sent, keeping only structure events in m_events until takeEvents
 * hands them over.
 */
#include "support/X11Display.h"

#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace vantry::test {

namespace {

// xcb replies are allocated with malloc and left to the caller to free, so std::free releases them
// on every return path.
template<typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

template<typename T> Reply<T> owned(T *reply)
{
    return Reply<T>(reply, &std::free);
}

// X geometry leaves the border out, so each side gains it once. For example, 100×50 with border 2
// gives 104×54.
QRect withBorder(int x, int y, int width, int height, int border)
{
    return { x, y, width + 2 * border, height + 2 * border };
}

} // namespace

QString describe(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3×%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

X11Display::X11Display(const QString &name)
    : m_connection(xcb_connect(qPrintable(name), nullptr))
{
    // On a connection error m_root stays none, which isConnected reports.
    if (xcb_connection_has_error(m_connection) == 0)
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
}

X11Display::~X11Display()
{
    xcb_disconnect(m_connection);
}

xcb_atom_t X11Display::atom(const char *name) const
{
    // Interning with only_if_exists false creates the atom when it is new. A failed request gives
    // XCB_ATOM_NONE.
    const auto reply = owned(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, false, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QList<uint32_t> X11Display::values(xcb_window_t window, const char *name) const
{
    // The length asked for is in 32-bit units, up to 1024 of them. The value length comes back in
    // bytes, hence the division by 4: a _NET_WORKAREA of 16 bytes gives 4 values.
    const auto reply = owned(xcb_get_property_reply(m_connection,
        xcb_get_property(m_connection, false, window, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr));
    if (!reply || reply->format != 32)
        return {};
    const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    return QList<uint32_t>(data, data + xcb_get_property_value_length(reply.get()) / 4);
}

QByteArray X11Display::text(xcb_window_t window, xcb_atom_t property) const
{
    const auto reply = owned(xcb_get_property_reply(m_connection,
        xcb_get_property(m_connection, false, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr));
    if (!reply || reply->format != 8)
        return {};
    return QByteArray(
        static_cast<const char *>(xcb_get_property_value(reply.get())), xcb_get_property_value_length(reply.get()));
}

void X11Display::setText(xcb_window_t window, const char *name, const QByteArray &value)
{
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom(name), XCB_ATOM_STRING, 8,
        uint32_t(value.size()), value.constData());
    // Flushed so the server has the property before anyone waits on it.
    xcb_flush(m_connection);
}

bool X11Display::isManaged() const
{
    const auto reply = owned(
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, m_root), nullptr));
    // all_event_masks joins every client's selection on the root, and only one client at a time
    // may select substructure redirect there.
    return reply && (reply->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
}

QList<xcb_window_t> X11Display::children(xcb_window_t window) const
{
    const auto reply = owned(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
    if (!reply)
        return {};
    const xcb_window_t *first = xcb_query_tree_children(reply.get());
    return QList<xcb_window_t>(first, first + xcb_query_tree_children_length(reply.get()));
}

xcb_window_t X11Display::parent(xcb_window_t window) const
{
    const auto reply = owned(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
    return reply ? reply->parent : xcb_window_t(XCB_WINDOW_NONE);
}

xcb_window_t X11Display::topLevel(xcb_window_t window) const
{
    // Climbs one parent at a time until the next is the root or none. A child of the root, or a
    // window that is gone, comes back unchanged.
    for (xcb_window_t parent = this->parent(window); parent != XCB_WINDOW_NONE && parent != m_root;
         parent = this->parent(window))
        window = parent;
    return window;
}

xcb_window_t X11Display::selectionOwner(const char *selection) const
{
    const auto reply = owned(xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, atom(selection)), nullptr));
    return reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
}

QRect X11Display::rectOnScreen(xcb_window_t window) const
{
    const auto geometry
        = owned(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    // The translation gives the inside corner on the root. Stepping back by the border gives the
    // outer corner: inside at 100,40 with border 1 gives 99,39.
    const auto place = owned(xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr));
    if (!geometry || !place)
        return {};
    const int border = geometry->border_width;
    return withBorder(place->dst_x - border, place->dst_y - border, geometry->width, geometry->height, border);
}

bool X11Display::isViewable(xcb_window_t window) const
{
    const auto reply = owned(
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

void X11Display::select(xcb_window_t window, uint32_t events)
{
    xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &events);
    xcb_flush(m_connection);
}

bool X11Display::waitForEvents(int ms)
{
    pollfd descriptor { xcb_get_file_descriptor(m_connection), POLLIN, 0 };
    // The poll result is ignored, so events xcb has already queued are still read. The loop then
    // takes every queued event without blocking.
    poll(&descriptor, 1, ms);
    bool any = false;
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        any = true;
        // The high bit marks an event sent by another client; it is masked off to get the type.
        StructureEvent kept { uint8_t(event->response_type & ~0x80) };
        switch (kept.type) {
        case XCB_CREATE_NOTIFY: {
            const auto *e = reinterpret_cast<const xcb_create_notify_event_t *>(event);
            kept.event = e->parent;
            kept.window = e->window;
            kept.rect = withBorder(e->x, e->y, e->width, e->height, e->border_width);
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto *e = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
            kept.event = e->event;
            kept.window = e->window;
            kept.rect = withBorder(e->x, e->y, e->width, e->height, e->border_width);
            // A window manager's synthetic notice tells the place on the screen, not in the parent: not a change.
            if (event->response_type & 0x80)
                kept.type = 0;
            break;
        }
        case XCB_REPARENT_NOTIFY: {
            const auto *e = reinterpret_cast<const xcb_reparent_notify_event_t *>(event);
            kept.event = e->event;
            kept.window = e->window;
            // A reparent notice carries the position in the new parent but no size.
            kept.rect = QRect(e->x, e->y, 0, 0);
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto *e = reinterpret_cast<const xcb_map_notify_event_t *>(event);
            kept.event = e->event;
            kept.window = e->window;
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto *e = reinterpret_cast<const xcb_unmap_notify_event_t *>(event);
            kept.event = e->event;
            kept.window = e->window;
            break;
        }
        // Other events are read and dropped.
        default: kept.type = 0; break;
        }
        if (kept.type != 0)
            m_events.append(kept);
        // Every event is freed, kept or not.
        std::free(event);
    }
    return any;
}

QList<StructureEvent> X11Display::takeEvents()
{
    // The list is left empty for the next round.
    return std::exchange(m_events, {});
}

} // namespace vantry::test
