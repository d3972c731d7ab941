#include "app/shell/PanelPlacement.h"

#include <algorithm>

namespace vantry {

PanelPlacement PanelPlacement::place(
    const QRect &icon, const QPoint &cursor, const QList<Screen> &screens, const QSize &panel, int margin)
{
    if (screens.isEmpty())
        return {};
    const QPoint anchor = icon.isValid() ? icon.center() : cursor;
    const auto holder = std::find_if(
        screens.cbegin(), screens.cend(), [&anchor](const Screen &screen) { return screen.geometry.contains(anchor); });
    const int index = holder == screens.cend() ? 0 : int(holder - screens.cbegin());
    const QRect area = screens.at(index).available;

    // QRect's right() and bottom() are the last pixels inside it.
    const bool below = anchor.y() < area.center().y();
    const int edge = std::clamp(
        icon.isValid() ? (below ? icon.bottom() + 4 : icon.top() - 4) : anchor.y(), area.top(), area.bottom() + 1);
    // The height gives way, not the edge: a panel capped at the whole work area's height would be pushed off the
    // icon when tall and hang from it when short, so it would open at another place whenever its content changed.
    const int room = below ? area.bottom() + 1 - margin - edge : edge - margin - area.top();
    QPoint topLeft(anchor.x() - panel.width() / 2, below ? edge : edge - panel.height());
    topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() + 1 - panel.width())));
    topLeft.setY(std::clamp(topLeft.y(), area.top(), std::max(area.top(), area.bottom() + 1 - panel.height())));
    return { index, topLeft, std::max(0, room) };
}

QPoint PanelPlacement::keptInside(const QRect &frame, const QRect &available, int margin)
{
    QPoint topLeft = frame.topLeft();
    if (frame.bottom() > available.bottom())
        topLeft.setY(available.bottom() + 1 - margin - frame.height());
    if (topLeft.y() < available.top())
        topLeft.setY(available.top() + std::min(margin, std::max(0, available.height() - frame.height())));
    return topLeft;
}

QPoint PanelPlacement::centred(const QSize &frame, const QRect &available)
{
    return { available.left() + std::max(0, (available.width() - frame.width()) / 2),
        available.top() + std::max(0, (available.height() - frame.height()) / 2) };
}

} // namespace vantry
