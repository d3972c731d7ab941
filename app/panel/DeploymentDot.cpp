/*
 * Draws a deploy's status as an 8-point mark: a filled dot in the health's colour when the status
 * has a health, otherwise a one-point outline in the panel's secondary colour. The accessible name
 * follows the same split, using the health's label or else the status title. setStatus refreshes
 * the name and repaints only when it is given a different status.
 */
#include "app/panel/DeploymentDot.h"

#include "app/panel/StatusDot.h"
#include "platform/PanelColors.h"

#include <QPainter>

namespace vantry {

DeploymentDot::DeploymentDot(const DeploymentStatus &status, QWidget *parent) : QWidget(parent), m_status(status)
{
    setObjectName(u"deploymentDot"_qs);
    setFixedSize(8, 8);
    updateAccessibleName();
}

void DeploymentDot::setStatus(const DeploymentStatus &status)
{
    // An equal status returns early, so reloading unchanged data causes no repaint.
    if (status == m_status)
        return;
    m_status = status;
    updateAccessibleName();
    update();
}

void DeploymentDot::updateAccessibleName()
{
    const std::optional<Health> health = m_status.health();
    setAccessibleName(health ? StatusDot::accessibleLabel(*health) : m_status.title());
}

void DeploymentDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (const std::optional<Health> health = m_status.health()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(StatusDot::color(*health, palette()));
        painter.drawEllipse(QRectF(rect()));
        return;
    }
    // The outline sits inside the frame: half the line width in from each edge.
    painter.setPen(QPen(PanelColors(palette()).secondary(), 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace vantry
