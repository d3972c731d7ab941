#pragma once

#include "support/X11Display.h"

#include <QProcess>

namespace vantry::test {

/// Where a window and the frame around it are on the screen.
struct Placement
{
    QRect client;
    QRect frame;
    bool operator==(const Placement &) const = default;

    QString text() const;
};

/// What the X server showed of an application's window.
struct WindowWatch
{
    /// Every placement the window took from the moment it was viewable, the first one first, as asked of the server
    /// again and again; empty if it never appeared.
    QList<Placement> placements;
    /// The rectangles of the window's top-level window (its frame under a reparenting window manager) from the
    /// moment it was mapped, one per change, as the server's events told them in order: a move made before the
    /// window could first be asked about is here too.
    QList<QRect> topLevel;
};

/// The window named `title` (with a class, unlike its hidden client leader) that `application` opens on `display`,
/// watched until `watchMs` after it is viewable. The display must keep the root window's structure events
/// (X11Desktop does) from before the application starts.
WindowWatch watchWindow(X11Display &display, const QProcess &application, const QByteArray &title, int watchMs);

} // namespace vantry::test
