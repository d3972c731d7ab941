/*
 * Draws one account colour as a clickable circle inside a fixed square: the fill plus padding on
 * each side, with a ring added when the swatch is selected or has focus. Selection is set from
 * outside through setSelected, which repaints only when the value changes. Clicks count only
 * inside the circle.
 */
#include "app/shell/AccountSwatch.h"

#include "platform/PanelColors.h"

#include <QPainter>

namespace vantry {

namespace {
// The diameter of the coloured circle. With 3 pixels of padding on each side, the widget is 22 by
// 22.
constexpr int fill = 16;
constexpr int padding = 3;
} // namespace

AccountSwatch::AccountSwatch(AccountColor color, QWidget *parent)
    : QAbstractButton(parent)
    , m_color(color)
{
    setObjectName(u"swatch-"_qs + rawValue(color));
    setAccessibleName(accessibleNameOf(color));
    setToolTip(accessibleNameOf(color));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

QString AccountSwatch::accessibleNameOf(AccountColor color)
{
    const QString raw = rawValue(color);
    // Capitalises the first letter of the raw value, so a raw value such as "red" reads "Red".
    return raw.left(1).toUpper() + raw.mid(1);
}

void AccountSwatch::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

QSize AccountSwatch::sizeHint() const
{
    return { fill + 2 * padding, fill + 2 * padding };
}

bool AccountSwatch::hitButton(const QPoint &pos) const
{
    // Only the circle answers, not the corners of the square around it.
    const QPointF centre = QRectF(rect()).center();
    const QPointF d = QPointF(pos) - centre;
    // A radius of 11 is half of the 22-pixel widget, so the hit area is the circle inscribed in
    // the square.
    const qreal radius = fill / 2.0 + padding;
    return d.x() * d.x() + d.y() * d.y() <= radius * radius;
}

void AccountSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PanelColors colors(palette());
    const QRectF circle(padding, padding, fill, fill);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.account(rawValue(m_color)));
    painter.drawEllipse(circle);
    if (m_selected || hasFocus()) {
        // The ring sits inside a circle 3 points larger than the fill, leaving a 1-point gap.
        QPen ring(PanelColors::withOpacity(colors.primary(), m_selected ? 0.8 : 0.35), 2);
        painter.setPen(ring);
        painter.setBrush(Qt::NoBrush);
        // The circle rectangle (3, 3, 16, 16) becomes (1, 1, 20, 20), and the 2-pixel pen is
        // centred on that outline.
        painter.drawEllipse(circle.adjusted(-padding + 1, -padding + 1, padding - 1, padding - 1));
    }
}

} // namespace vantry
