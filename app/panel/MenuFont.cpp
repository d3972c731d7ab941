#include "app/panel/MenuFont.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

namespace vantry {

namespace {

// The body text size the design's sizes are relative to.
constexpr qreal designBodySize = 13;

// A font's size in logical pixels, whether the desktop gave it in points or in pixels.
qreal logicalPixels(const QFont &font)
{
    if (font.pixelSize() > 0)
        return font.pixelSize();
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96;
    return font.pointSizeF() * dpi / 72;
}

} // namespace

int MenuFont::pixelSize(qreal size, const QFont &defaultFont)
{
    return qMax(1, qRound(size * logicalPixels(defaultFont) / designBodySize));
}

QFont MenuFont::system(qreal size, QFont::Weight weight)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixelSize(size, QGuiApplication::font()));
    font.setWeight(weight);
    return font;
}

QFont MenuFont::monospaced(qreal size)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixelSize(size, QGuiApplication::font()));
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
