#pragma once

#include "app/panel/ClampedText.h"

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

// Whether a text is drawn whole: the ink of the widget as the panel draws it against the ink of each of its lines
// drawn alone with room all around. Ink cut off by the widget's edges, or lost where lines overlap, is missing from
// the first. Independent of how the widget measures its lines.
inline bool drawnWhole(ClampedText &text)
{
    const QRgb background = text.palette().color(QPalette::Window).rgb();
    // Both on images of one kind, so the glyphs come out alike whatever the screen's pixel ratio.
    QImage drawn(text.size(), QImage::Format_RGB32);
    drawn.fill(background);
    text.render(&drawn);
    const qsizetype inWidget = inkPixels(drawn, background);
    qsizetype alone = 0;
    const int room = 4 * text.fontMetrics().height();
    for (const QString &line : text.lines()) {
        QImage free(text.width() + 2 * room, 3 * room, QImage::Format_RGB32);
        free.fill(background);
        QPainter painter(&free);
        painter.setFont(text.font());
        painter.setPen(text.palette().color(QPalette::WindowText));
        painter.drawText(QPoint(room, 2 * room), line);
        painter.end();
        alone += inkPixels(free, background);
    }
    return alone > 0 && inWidget == alone;
}

} // namespace vantry::panelTest
