#include "app/panel/ElidedLabel.h"

#include "app/panel/LineBox.h"
#include "app/panel/TextColor.h"

#include <QFontMetricsF>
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

int ElidedLabel::leftOverhang() const
{
    return m_text.isEmpty() ? 0
                            : int(std::ceil(std::max<qreal>(0, -QFontMetricsF(font()).leftBearing(m_text.front()))));
}

QString ElidedLabel::shownText() const
{
    // Measured as sizeHint() measures, so the ink fits and not only the advance: the tail of a leading "j", and the
    // pixel the smoothed edge of the last glyph takes when it ends a fraction past a whole pixel.
    return fontMetrics().elidedText(m_text, m_mode, width() - leftOverhang() - 1);
}

bool ElidedLabel::isElided() const
{
    return shownText() != m_text;
}

QSize ElidedLabel::sizeHint() const
{
    // Rounded up, and a pixel for the smoothed edge of the last glyph: painting elides as soon as the text is a
    // fraction wider than the space it got.
    const QFontMetricsF metrics(font());
    return { leftOverhang() + int(std::ceil(metrics.horizontalAdvance(m_text))) + 1,
        LineBox::of(font(), m_text, this).height() };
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
    painter.drawText(QPoint(leftOverhang(), baseline), shownText());
}

} // namespace vantry
