#pragma once

#include <QFont>

namespace vantry {

// The panel's fonts, made once on first use and shared. Sizes are in points.
class MenuFont
{
public:
    static const QFont &body();     // 14, regular
    static const QFont &bodyBold(); // 14, bold
    static const QFont &small();    // 13, regular
    static const QFont &caption();  // 11, regular

    // The system font at a size and weight, for the few places that set their own.
    static QFont system(qreal points, QFont::Weight weight = QFont::Normal);
    static QFont monospaced(qreal points);
};

} // namespace vantry
