#pragma once

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace vantry {

/// The application's own connection to the X server; null off X11 (Wayland, offscreen).
inline xcb_connection_t *x11Connection()
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

/// An X reply, freed with it.
template<typename Reply> using XReply = std::unique_ptr<Reply, decltype(&std::free)>;

template<typename Reply> XReply<Reply> owned(Reply *reply)
{
    return XReply<Reply>(reply, &std::free);
}

/// Atoms interned together, for one round trip to the X server; none for a name that could not be interned.
template<size_t count>
std::array<xcb_atom_t, count> internAtoms(xcb_connection_t *connection, const std::array<const char *, count> &names)
{
    std::array<xcb_intern_atom_cookie_t, count> cookies {};
    for (size_t i = 0; i < count; ++i)
        cookies[i] = xcb_intern_atom(connection, false, uint16_t(std::strlen(names[i])), names[i]);
    std::array<xcb_atom_t, count> atoms {};
    for (size_t i = 0; i < count; ++i) {
        const auto reply = owned(xcb_intern_atom_reply(connection, cookies[i], nullptr));
        atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    return atoms;
}

} // namespace vantry
