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
    // The tallest the panel may be: the room from the edge next to the icon to the far side of the work area, less
    // `margin`. A panel no taller keeps that edge where the icon puts it, whatever its height.
    int maximumHeight = 0;

    static PanelPlacement place(
        const QRect &icon, const QPoint &cursor, const QList<Screen> &screens, const QSize &panel, int margin);

    // Where a window's frame goes that ran past the top or bottom of the work area `available`: `margin` inside the
    // edge it crossed (above all the top one). A frame that is inside stays where it is; only the vertical position
    // changes, as windows grow in height only.
    static QPoint keptInside(const QRect &frame, const QRect &available, int margin);

    // Where a window's frame of this size goes to stand in the middle of the work area `available`; one larger than
    // the work area keeps its top-left corner inside.
    static QPoint centred(const QSize &frame, const QRect &available);
};

} // namespace vantry
