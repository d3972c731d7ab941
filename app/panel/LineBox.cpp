/*
 * Measures a font's line box: the space above and below the baseline is the larger of the font's
 * ascent or descent and the ink of a sample with accents and descenders joined with the given
 * text, so no glyph is clipped.
 */
#include "app/panel/LineBox.h"

#include <QFontMetricsF>
#include <QtMath>

namespace vantry {

LineBox LineBox::of(const QFont &font, const QString &text, const QPaintDevice *device)
{
    const QFontMetricsF metrics(font, device);
    const QRectF ink = metrics.tightBoundingRect(u"\u00C1gjpqy_"_qs).united(metrics.tightBoundingRect(text));
    LineBox box;
    box.above = qCeil(qMax(metrics.ascent(), -ink.top()));
    box.below = qCeil(qMax(metrics.descent(), ink.bottom()));
    box.pitch = qMax(qCeil(metrics.lineSpacing()), box.above + box.below);
    return box;
}

int LineBox::height(qsizetype lines) const
{
    // Zero or one line gives above + below; three lines add two pitches between them.
    return above + int(qMax<qsizetype>(lines, 1) - 1) * pitch + below;
}

int LineBox::centredBaseline(int boxHeight) const
{
    return (boxHeight - above - below) / 2 + above;
}

} // namespace vantry
