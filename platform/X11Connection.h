#pragma once

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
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

} // namespace vantry
