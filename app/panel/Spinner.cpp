/*
 * Draws an indeterminate progress arc that turns on a timer which runs only while the widget is
 * shown.
 */
#include "app/panel/Spinner.h"

#include "platform/PanelColors.h"

#include <QPainter>
#include <QTimerEvent>

namespace vantry {

Spinner::Spinner(Size size, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"spinner"_qs);
    const int side = size == Size::small ? 16 : 32;
    setFixedSize(side, side);
    setAccessibleName(u"In progress"_qs);
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PanelColors colors(palette());
    // The stroke is one eighth of the side but at least 2: 2 for the small 16 size and 4 for the
    // 32 size, inset so it is not clipped.
    const qreal width = qMax(2.0, this->width() / 8.0);
    const QRectF box = QRectF(rect()).adjusted(width, width, -width, -width);
    QPen track(colors.quaternaryFill(), width);
    painter.setPen(track);
    painter.drawEllipse(box);
    QPen arc(colors.secondary(), width, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(arc);
    // Qt angles are in sixteenths of a degree; a negative start turns the 100° arc clockwise.
    painter.drawArc(box, -m_angle * 16, 100 * 16);
}

void Spinner::showEvent(QShowEvent *)
{
    if (!m_timer)
        m_timer = startTimer(50);
}

void Spinner::hideEvent(QHideEvent *)
{
    // Stops the timer while hidden, so spinners in closed sections use no ticks.
    if (m_timer)
        killTimer(m_timer);
    m_timer = 0;
}

void Spinner::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer)
        return;
    // Example: 30° every 50 ms gives 12 ticks, or 600 ms, per full turn.
    m_angle = (m_angle + 30) % 360;
    update();
}

} // namespace vantry
