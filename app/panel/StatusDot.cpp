/*
 * Paints a filled circle in the palette colour for a health level and keeps its accessible name in
 * step with that level.
 */
#include "app/panel/StatusDot.h"

#include "platform/PanelColors.h"

#include <QPainter>

namespace vantry {

StatusDot::StatusDot(Health health, int size, QWidget *parent) : QWidget(parent), m_health(health)
{
    setObjectName(u"statusDot"_qs);
    setFixedSize(size, size);
    setAccessibleName(accessibleLabel(health));
}

void StatusDot::setHealth(Health health)
{
    // Returns early on the same level, avoiding a repaint and a new accessible name.
    if (health == m_health)
        return;
    m_health = health;
    setAccessibleName(accessibleLabel(health));
    update();
}

QString StatusDot::accessibleLabel(Health health)
{
    switch (health) {
    case Health::healthy: return u"Healthy"_qs;
    case Health::busy: return u"In progress"_qs;
    case Health::failing: return u"Failing"_qs;
    }
    // Reached only for a value outside the three listed levels, giving an empty name.
    return {};
}

QColor StatusDot::color(Health health, const QPalette &palette)
{
    const PanelColors colors(palette);
    switch (health) {
    case Health::healthy: return colors.green();
    case Health::busy: return colors.orange();
    case Health::failing: return colors.red();
    }
    // Gray only for a value outside the listed levels.
    return colors.gray();
}

void StatusDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color(m_health, palette()));
    // The circle fills the full fixed square, so the size passed to the constructor is its
    // diameter.
    painter.drawEllipse(QRectF(rect()));
}

} // namespace vantry
