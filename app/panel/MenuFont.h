#pragma once

#include <QFont>
#include <QSize>

namespace vantry {

// The panel's fonts, made once on first use and shared. Sizes are the design's, for a desktop whose body text is
// 13 px: a size N becomes N × (the desktop's default font size in pixels ÷ 13) pixels, so the panel keeps its
// proportions at any DPI and still grows with a larger font chosen by the user.
class MenuFont
{
public:
    static const QFont &body(); // 14, regular
    static const QFont &bodyBold(); // 14, bold
    static const QFont &small(); // 13, regular
    static const QFont &caption(); // 11, regular

    // The system font at a design size and weight, for the few places that set their own.
    static QFont system(qreal size, QFont::Weight weight = QFont::Normal);
    // The desktop's fixed-width font, or the font configuration's monospace where that one is not fixed-width.
    static QFont monospaced(qreal size);
    static bool isMonospaced(const QFont &font);

    // A design size in pixels for a desktop whose default font is `defaultFont`.
    static int pixelSize(qreal size, const QFont &defaultFont);
    // A design length of the panel or a window: the design's own at the desktop's default font size and below,
    // larger in step with the fonts above it, so the texts keep their room.
    static int grown(int length);
    static QSize grown(const QSize &size);
};

} // namespace vantry
