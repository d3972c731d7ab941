/*
 * Samples the tray colour behind an icon by grabbing the screen under the icon's rectangle and
 * taking the grab's border pixel of median grey level.
 */
#include "platform/TrayBackground.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <algorithm>

namespace vantry {

std::optional<QColor> TrayBackground::sample(const QRect &iconGeometry)
{
    if (!iconGeometry.isValid())
        return std::nullopt;
    QScreen *screen = QGuiApplication::screenAt(iconGeometry.center());
    if (!screen)
        return std::nullopt;
    // The grab is placed relative to the screen that holds the icon's centre, so the global corner
    // is shifted by that screen's origin.
    const QPoint onScreen = iconGeometry.topLeft() - screen->geometry().topLeft();
    const QPixmap grab = screen->grabWindow(0, onScreen.x(), onScreen.y(), iconGeometry.width(), iconGeometry.height());
    return edgeColor(grab.toImage());
}

std::optional<QColor> TrayBackground::edgeColor(const QImage &image)
{
    if (image.width() < 2 || image.height() < 2)
        return std::nullopt;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QList<QRgb> edge;
    // Takes each border pixel once: a 16×16 image gives 32 top and bottom pixels and 28 side
    // pixels, 60 in all, and the pick is the one at index 30 by grey level.
    for (int x = 0; x < rgb.width(); ++x)
        edge << rgb.pixel(x, 0) << rgb.pixel(x, rgb.height() - 1);
    for (int y = 1; y < rgb.height() - 1; ++y)
        edge << rgb.pixel(0, y) << rgb.pixel(rgb.width() - 1, y);
    // By lightness: the middle pixel is the background even where the glyph or a neighbour reaches the edge.
    const auto middle = edge.begin() + edge.size() / 2;
    std::nth_element(edge.begin(), middle, edge.end(), [](QRgb a, QRgb b) { return qGray(a) < qGray(b); });
    return QColor::fromRgb(*middle);
}

} // namespace vantry
