// A window manager of the tests' own, for what the common ones do not do. It follows enough of the EWMH for an
// application to take it at its word: it names itself, lists _NET_REQUEST_FRAME_EXTENTS among what it supports and
// keeps a work area clear of docks. It maps windows where they ask to be, without a frame, and never answers the
// request for a frame's extents.
// --tall-frame: a window with a class is told, as it is mapped, a frame whose top takes all but one pixel of the
// work area's height left above the window.

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

xcb_connection_t *connection = nullptr;
xcb_screen_t *screen = nullptr;

template<typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t atom(const char *name)
{
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, false, uint16_t(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::vector<uint32_t> cardinals(xcb_window_t window, xcb_atom_t property)
{
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, false, window, property, XCB_ATOM_CARDINAL, 0, 12), nullptr),
        &std::free);
    if (!reply || reply->format != 32)
        return {};
    const auto *first = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    return { first, first + xcb_get_property_value_length(reply.get()) / 4 };
}

bool hasClass(xcb_window_t window)
{
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection,
            xcb_get_property(connection, false, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64), nullptr),
        &std::free);
    return reply && xcb_get_property_value_length(reply.get()) > 0;
}

void setCardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, const std::vector<uint32_t> &values)
{
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, type, 32, uint32_t(values.size()),
        values.data());
}

struct WorkArea
{
    uint32_t top = 0;
    uint32_t bottom = 0;

    uint32_t height() const { return screen->height_in_pixels - top - bottom; }
    void publish(xcb_atom_t property) const
    {
        setCardinals(screen->root, property, XCB_ATOM_CARDINAL, { 0, top, screen->width_in_pixels, height() });
    }
};

} // namespace

int main(int argc, char **argv)
{
    const bool tallFrame = argc > 1 && std::strcmp(argv[1], "--tall-frame") == 0;
    int screenNumber = 0;
    connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    screen = screens.data;
    const xcb_window_t root = screen->root;

    const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    if (xcb_generic_error_t *error
        = xcb_request_check(connection, xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &events))) {
        std::free(error);
        std::fprintf(stderr, "another window manager runs\n");
        return 1;
    }

    const xcb_atom_t supported = atom("_NET_SUPPORTED");
    const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
    const xcb_atom_t name = atom("_NET_WM_NAME");
    const xcb_atom_t workAreaAtom = atom("_NET_WORKAREA");
    const xcb_atom_t request = atom("_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = atom("_NET_FRAME_EXTENTS");
    const xcb_atom_t strut = atom("_NET_WM_STRUT");
    const xcb_atom_t strutPartial = atom("_NET_WM_STRUT_PARTIAL");
    const xcb_atom_t utf8 = atom("UTF8_STRING");

    WorkArea area;
    area.publish(workAreaAtom);
    setCardinals(root, supported, XCB_ATOM_ATOM, { supported, check, name, workAreaAtom, request, extents });
    const xcb_window_t checkWindow = xcb_generate_id(connection);
    const uint32_t overrideRedirect = 1;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, checkWindow, root, -1, -1, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, checkWindow, name, utf8, 8, 4, "Stub");
    setCardinals(checkWindow, check, XCB_ATOM_WINDOW, { checkWindow });
    // Named last: a client that sees the name sees everything else.
    setCardinals(root, check, XCB_ATOM_WINDOW, { checkWindow });
    xcb_flush(connection);

    while (xcb_generic_event_t *event = xcb_wait_for_event(connection)) {
        switch (event->response_type & ~0x80) {
        case XCB_MAP_REQUEST: {
            const xcb_window_t window = reinterpret_cast<xcb_map_request_event_t *>(event)->window;
            std::vector<uint32_t> reserved = cardinals(window, strutPartial);
            if (reserved.size() < 4)
                reserved = cardinals(window, strut);
            if (reserved.size() >= 4) {
                area.top = std::max(area.top, reserved[2]);
                area.bottom = std::max(area.bottom, reserved[3]);
                area.publish(workAreaAtom);
            }
            if (tallFrame && hasClass(window)) {
                const Reply<xcb_get_geometry_reply_t> geometry(
                    xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr), &std::free);
                if (geometry && int(area.height()) - geometry->height - 1 > 0)
                    setCardinals(window, extents, XCB_ATOM_CARDINAL,
                        { 0, 0, uint32_t(area.height() - geometry->height - 1), 0 });
            }
            xcb_map_window(connection, window);
            break;
        }
        case XCB_CONFIGURE_REQUEST: {
            // Granted as asked, in the order of the value mask's bits.
            const auto *asked = reinterpret_cast<xcb_configure_request_event_t *>(event);
            std::vector<uint32_t> values;
            uint16_t mask = 0;
            const auto add = [&](uint16_t bit, uint32_t value) {
                if (asked->value_mask & bit) {
                    mask |= bit;
                    values.push_back(value);
                }
            };
            add(XCB_CONFIG_WINDOW_X, uint32_t(int32_t(asked->x)));
            add(XCB_CONFIG_WINDOW_Y, uint32_t(int32_t(asked->y)));
            add(XCB_CONFIG_WINDOW_WIDTH, asked->width);
            add(XCB_CONFIG_WINDOW_HEIGHT, asked->height);
            add(XCB_CONFIG_WINDOW_BORDER_WIDTH, asked->border_width);
            if (asked->value_mask & XCB_CONFIG_WINDOW_STACK_MODE) {
                add(XCB_CONFIG_WINDOW_SIBLING, asked->sibling);
                add(XCB_CONFIG_WINDOW_STACK_MODE, asked->stack_mode);
            }
            xcb_configure_window(connection, asked->window, mask, values.data());
            break;
        }
        default:
            // Client messages (the request for a frame's extents among them) go unanswered.
            break;
        }
        std::free(event);
        xcb_flush(connection);
    }
    return 0;
}
