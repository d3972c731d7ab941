#include "app/panel/ClampedText.h"

#include "app/panel/LineBox.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

namespace vantry {

ClampedText::ClampedText(const QString &text, int maximumLines, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_maximumLines(maximumLines)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ClampedText::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    forgetMeasures();
    setAccessibleName(text);
    updateGeometry();
    update();
}

namespace {

// How far a line's ink reaches left of where it is drawn: the overhang of its first glyph (the tail of a "j", an
// underscore in some fonts).
qreal leftOverhang(const QFontMetricsF &metrics, const QString &line)
{
    return line.isEmpty() ? 0 : qMax<qreal>(0, -metrics.leftBearing(line.front()));
}

// The width a line's ink takes when drawn at leftOverhang(): its advance and the overhangs of its first and last glyph.
qreal inkWidth(const QFontMetricsF &metrics, const QString &line)
{
    if (line.isEmpty())
        return 0;
    return qCeil(leftOverhang(metrics, line)) + metrics.horizontalAdvance(line)
        + qMax<qreal>(0, -metrics.rightBearing(line.back()));
}

} // namespace

QStringList ClampedText::wrap(const QString &text, const QFont &font, int width, int maximumLines)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const QFontMetricsF metrics(font);
    // A break between words leaves the blank at the end of the line; a log line's indent stays.
    const auto shownText = [&text](const QTextLine &line) {
        QString shown = text.mid(line.textStart(), line.textLength());
        while (!shown.isEmpty() && shown.back().isSpace())
            shown.chop(1);
        return shown;
    };
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == maximumLines - 1) {
            // The last line there is room for takes whatever is left.
            const QString rest = text.mid(line.textStart());
            QString elided = rest;
            for (int room = width; room > 0 && inkWidth(metrics, elided) > width; --room)
                elided = QFontMetrics(font).elidedText(rest, Qt::ElideRight, room);
            lines << elided;
            break;
        }
        // Drawn on its own, a line's ink can come out wider than the layout measured it within the whole text
        // (kerning, glyphs reaching past their advance): it is narrowed until it fits as drawn.
        QString shown = shownText(line);
        for (int narrower = width - 1; inkWidth(metrics, shown) > width && narrower > 0 && line.textLength() > 1;
             --narrower) {
            line.setLineWidth(narrower);
            shown = shownText(line);
        }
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
    dropMeasuresIfStale();
    const auto known = m_heightForWidth.constFind(width);
    if (known != m_heightForWidth.constEnd())
        return *known;
    const int height = lineBox().height(wrap(m_text, font(), width, m_maximumLines).size());
    m_heightForWidth.insert(width, height);
    return height;
}

LineBox ClampedText::lineBox() const
{
    dropMeasuresIfStale();
    if (!m_lineBox)
        m_lineBox = LineBox::of(font(), m_text, this);
    return *m_lineBox;
}

void ClampedText::dropMeasuresIfStale() const
{
    // The font follows the parent's and the resolution the screen's, without telling this widget first.
    if (font() == m_measuredFont && logicalDpiY() == m_measuredDpi)
        return;
    m_measuredFont = font();
    m_measuredDpi = logicalDpiY();
    forgetMeasures();
}

void ClampedText::forgetMeasures() const
{
    m_lineBox.reset();
    m_heightForWidth.clear();
}

QSize ClampedText::sizeHint() const
{
    // It wraps rather than widen its row: whatever width the row gives is enough.
    return minimumSizeHint();
}

QSize ClampedText::minimumSizeHint() const
{
    return { fontMetrics().horizontalAdvance(u"…"_qs) * 3, lineBox().height() };
}

void ClampedText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    // Drawn on each line's baseline: a rectangle centred by the painter clips glyphs that reach the font's full
    // descent, such as the underscores of a migration's name.
    const LineBox box = lineBox();
    int baseline = box.above;
    const QFontMetricsF metrics(font(), this);
    for (const QString &line : lines()) {
        painter.drawText(QPoint(qCeil(leftOverhang(metrics, line)), baseline), line);
        baseline += box.pitch;
    }
}

} // namespace vantry
