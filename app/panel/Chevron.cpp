/*
 * Shows a chevron symbol in an 11 px square label. It redraws its pixmap only when the turned
 * state really changes; the turned form is the right-pointing symbol rotated 90 degrees.
 */
#include "app/panel/Chevron.h"

#include "platform/SymbolIcon.h"

#include <QTransform>

namespace vantry {

Chevron::Chevron(bool turned, const QColor &color, QWidget *parent) : QLabel(parent), m_turned(turned), m_color(color)
{
    setObjectName(u"chevron"_qs);
    setFixedSize(11, 11);
    draw();
}

void Chevron::setTurned(bool turned)
{
    if (turned == m_turned)
        return;
    m_turned = turned;
    draw();
}

void Chevron::draw()
{
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap = SymbolIcon::pixmap(u"chevron.right"_qs, 11, m_color, ratio);
    if (m_turned) {
        pixmap = pixmap.transformed(QTransform().rotate(90), Qt::SmoothTransformation);
        // The ratio is set again on the rotated pixmap so it keeps the same logical size as the
        // unrotated one.
        pixmap.setDevicePixelRatio(ratio);
    }
    setPixmap(pixmap);
}

} // namespace vantry
