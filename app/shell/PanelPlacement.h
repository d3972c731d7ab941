#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace vantry {

// Where the tray's drop-down goes. Pure, so the rule can be checked on any arrangement of screens.
struct PanelPlacement
{
    struct Screen
    {
        QRect geometry;
        // The work area: the geometry less the panels and docks that reserve space at its edges.
        QRect available;
    };

    // The screen the panel belongs on (an index into `screens`, the primary screen first; -1 with no screen) and
    // its top-left corner. The panel hangs below an icon in the upper half of the work area and stands above one
    // in the lower half, centred on it and wholly inside the work area of the icon's screen. Without an icon
    // rectangle (a tray that reports none) `cursor` stands in for it.
    int screen = -1;
    QPoint topLeft;

    static PanelPlacement place(
        const QRect &icon, const QPoint &cursor, const QList<Screen> &screens, const QSize &panel);
};

} // namespace vantry
