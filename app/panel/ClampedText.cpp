#include "app/panel/ClampedText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

namespace vantry {

ClampedText::ClampedText(const QString &text, int maximumLines, QWidget *parent)
    : QWidget(parent), m_text(text), m_maximumLines(maximumLines)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QStringList ClampedText::wrap(const QString &text, const QFont &font, int width, int maximumLines)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == maximumLines - 1) {
            // The last line there is room for takes whatever is left.
            lines << QFontMetrics(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        // A break between words leaves the blank at the end of the line; a log line's indent stays.
        QString shown = text.mid(line.textStart(), line.textLength());
        while (!shown.isEmpty() && shown.back().isSpace())
            shown.chop(1);
        lines << shown;
    }
    layout.endLayout();
    return lines;
}

bool ClampedText::hasHeightForWidth() const
{
    return true;
}

int ClampedText::heightForWidth(int width) const
{
    const qsizetype count = wrap(m_text, font(), width, m_maximumLines).size();
    return (int(qMax<qsizetype>(count, 1)) - 1) * fontMetrics().lineSpacing() + lineHeight();
}

int ClampedText::lineHeight() const
{
    // The font's full depth below the baseline, rounded up: rounded down, as in the line spacing, it cuts off the
    // bottom row of an underscore.
    const QFontMetrics metrics = fontMetrics();
    return qMax(metrics.lineSpacing(), metrics.ascent() + qCeil(QFontMetricsF(font(), this).descent()));
}

QSize ClampedText::sizeHint() const
{
    // It wraps rather than widen its row: whatever width the row gives is enough.
    return minimumSizeHint();
}

QSize ClampedText::minimumSizeHint() const
{
    return {fontMetrics().horizontalAdvance(u"…"_qs) * 3, lineHeight()};
}

void ClampedText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    // Drawn on each line's baseline: a rectangle centred by the painter clips glyphs that reach the font's full
    // descent, such as the underscores of a migration's name.
    const QFontMetrics metrics = fontMetrics();
    int baseline = metrics.ascent();
    for (const QString &line : lines()) {
        painter.drawText(QPoint(0, baseline), line);
        baseline += metrics.lineSpacing();
    }
}

} // namespace vantry
