#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <optional>

namespace vantry {

/// The colour of the tray behind the icon, where it can be seen. An XEmbed tray (X11) holds the icon as a small
/// window of its own, with the tray's background around the glyph, so a screen grab of the icon's rectangle shows
/// it. A StatusNotifierItem host draws the icon itself and reports no geometry, and Wayland allows no grab: there
/// nothing is known. The grab is a snapshot: a tray that changes its colour later is seen at the next sample.
class TrayBackground
{
public:
    /// The colour around the glyph in the icon's rectangle (global, device-independent pixels) as it is on screen
    /// now; none without a rectangle or on a screen that cannot be grabbed.
    static std::optional<QColor> sample(const QRect &iconGeometry);
    /// The median of the image's edge pixels: the glyph keeps off the edge, and a stray pixel does not count.
    static std::optional<QColor> edgeColor(const QImage &image);
};

} // namespace vantry
