#pragma once

#include "app/panel/ClampedText.h"
#include "app/panel/ElidedLabel.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPainter>

namespace vantry::panelTest {

// The pixels of `image` that differ from `background`.
inline qsizetype inkPixels(const QImage &image, QRgb background)
{
    qsizetype count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            count += row[x] != background;
    }
    return count;
}

// What the parts that hold `widget` show of it, in its own coordinates: its box, less what lies outside a parent.
// A scrolling view's viewport does not count: a part scrolled out of view is not cut.
inline QRect shownPart(const QWidget &widget)
{
    QRect shown = widget.rect();
    if (widget.isWindow())
        return shown;
    for (const QWidget *up = widget.parentWidget();
         up && !qobject_cast<const QAbstractScrollArea *>(up->parentWidget()); up = up->parentWidget()) {
        shown &= QRect(widget.mapFrom(up, QPoint()), up->size());
        if (up->isWindow())
            break;
    }
    return shown;
}

// Whether a text is drawn whole: the ink of the widget as the panel draws it, within its own box and what its parents
// show of it, against the ink of each of its lines drawn alone with room all around. Ink cut off by an edge, or lost
// where lines overlap, is missing from the first. Independent of how the widget measures its lines.
inline bool drawnWhole(QWidget &widget, const QStringList &lines)
{
    const QRgb background = widget.palette().color(QPalette::Window).rgb();
    // Both on images of one kind, so the glyphs come out alike whatever the screen's pixel ratio.
    QImage drawn(widget.size(), QImage::Format_RGB32);
    drawn.fill(background);
    if (const QRect shown = shownPart(widget); !shown.isEmpty())
        widget.render(&drawn, shown.topLeft(), QRegion(shown));
    const qsizetype inWidget = inkPixels(drawn, background);
    qsizetype alone = 0;
    const int room = 4 * widget.fontMetrics().height();
    for (const QString &line : lines) {
        QImage free(widget.width() + 2 * room, 3 * room, QImage::Format_RGB32);
        free.fill(background);
        QPainter painter(&free);
        painter.setFont(widget.font());
        painter.setPen(widget.palette().color(QPalette::WindowText));
        painter.drawText(QPoint(room, 2 * room), line);
        painter.end();
        alone += inkPixels(free, background);
    }
    return alone > 0 && inWidget == alone;
}

inline bool drawnWhole(ClampedText &text)
{
    return drawnWhole(text, text.lines());
}

// A name, domain or subtitle on its one line, elided as it shows.
inline bool drawnWhole(ElidedLabel &label)
{
    return drawnWhole(label, { label.shownText() });
}

} // namespace vantry::panelTest
