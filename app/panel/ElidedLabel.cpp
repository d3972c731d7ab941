#include "app/panel/ElidedLabel.h"

#include "app/panel/LineBox.h"
#include "app/panel/TextColor.h"

#include <QPainter>

#include <cmath>

namespace vantry {

ElidedLabel::ElidedLabel(const QString &text, Qt::TextElideMode mode, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_mode(mode)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

void ElidedLabel::setColor(const QColor &color)
{
    setTextColor(this, color);
}

bool ElidedLabel::isElided() const
{
    return fontMetrics().elidedText(m_text, m_mode, width()) != m_text;
}

QSize ElidedLabel::sizeHint() const
{
    // Rounded up: painting elides as soon as the text is a fraction wider than the space it got.
    const QFontMetricsF metrics(font());
    return { int(std::ceil(metrics.horizontalAdvance(m_text))) + 1, LineBox::of(font(), m_text, this).height() };
}

QSize ElidedLabel::minimumSizeHint() const
{
    return { fontMetrics().horizontalAdvance(u"…"_qs) * 3, LineBox::of(font(), m_text, this).height() };
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    // On a baseline of its own: a rectangle centred by the painter clips ink that reaches past the font's descent.
    const int baseline = LineBox::of(font(), m_text, this).centredBaseline(height());
    painter.drawText(QPoint(0, baseline), fontMetrics().elidedText(m_text, m_mode, width()));
}

} // namespace vantry
