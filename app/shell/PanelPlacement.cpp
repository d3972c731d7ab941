#include "app/shell/PanelPlacement.h"

#include <algorithm>

namespace vantry {

PanelPlacement PanelPlacement::place(
    const QRect &icon, const QPoint &cursor, const QList<Screen> &screens, const QSize &panel)
{
    if (screens.isEmpty())
        return {};
    const QPoint anchor = icon.isValid() ? icon.center() : cursor;
    const auto holder = std::find_if(
        screens.cbegin(), screens.cend(), [&anchor](const Screen &screen) { return screen.geometry.contains(anchor); });
    const int index = holder == screens.cend() ? 0 : int(holder - screens.cbegin());
    const QRect area = screens.at(index).available;

    const bool below = anchor.y() < area.center().y();
    const int edge = icon.isValid() ? (below ? icon.bottom() + 4 : icon.top() - 4) : anchor.y();
    QPoint topLeft(anchor.x() - panel.width() / 2, below ? edge : edge - panel.height());
    // QRect's right() and bottom() are the last pixels inside it.
    topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() + 1 - panel.width())));
    topLeft.setY(std::clamp(topLeft.y(), area.top(), std::max(area.top(), area.bottom() + 1 - panel.height())));
    return { index, topLeft };
}

} // namespace vantry
