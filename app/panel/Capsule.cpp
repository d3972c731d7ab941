#include "app/panel/Capsule.h"

#include "app/panel/TextColor.h"
#include "platform/PanelColors.h"

#include <QPainter>
#include <QPainterPath>

namespace vantry {

Capsule::Capsule(const QString &text, int paddingH, int paddingV, QWidget *parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setContentsMargins(paddingH, paddingV, paddingH, paddingV);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Capsule::setColors(const QColor &foreground, const QColor &fill)
{
    // The text sits on the fill, not on the window: a shade that reads on the window can blur on a tinted capsule.
    m_foreground
        = PanelColors::readable(foreground, PanelColors(palette()).groundUnder(fill), PanelColors::smallTextTarget);
    m_fill = fill;
    setTextColor(this, m_foreground);
    update();
}

void Capsule::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const qreal radius = height() / 2.0;
        path.addRoundedRect(QRectF(rect()), radius, radius);
        painter.fillPath(path, m_fill);
    }
    QLabel::paintEvent(event);
}

} // namespace vantry
