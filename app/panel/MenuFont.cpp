#include "app/panel/MenuFont.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace vantry {

QFont MenuFont::system(qreal points, QFont::Weight weight)
{
    QFont font = QGuiApplication::font();
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

QFont MenuFont::monospaced(qreal points)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(points);
    return font;
}

const QFont &MenuFont::body()
{
    static const QFont font = system(14);
    return font;
}

const QFont &MenuFont::bodyBold()
{
    static const QFont font = system(14, QFont::Bold);
    return font;
}

const QFont &MenuFont::small()
{
    static const QFont font = system(13);
    return font;
}

const QFont &MenuFont::caption()
{
    static const QFont font = system(11);
    return font;
}

} // namespace vantry
