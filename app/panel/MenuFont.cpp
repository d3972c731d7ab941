#include "app/panel/MenuFont.h"

#include <QFontDatabase>
#include <QFontMetricsF>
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

int MenuFont::grown(int length)
{
    return qMax(length, pixelSize(length, QGuiApplication::font()));
}

QSize MenuFont::grown(const QSize &size)
{
    return QSize(grown(size.width()), grown(size.height()));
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
    const int pixels = pixelSize(size, QGuiApplication::font());
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixels);
    // Some platform themes hand out their proportional UI font as the fixed one (qt6ct does until a fixed font is
    // chosen); logs and excerpt lines are laid out in columns, so ask the font configuration for a monospace then.
    if (!isMonospaced(font)) {
        QFont fallback(u"monospace"_qs);
        fallback.setStyleHint(QFont::Monospace);
        fallback.setFixedPitch(true);
        fallback.setPixelSize(pixels);
        if (isMonospaced(fallback))
            return fallback;
    }
    return font;
}

bool MenuFont::isMonospaced(const QFont &font)
{
    // Measured rather than asked: QFontInfo::fixedPitch() is false for some monospaced families (Noto Sans Mono).
    const QFontMetricsF metrics(font);
    return metrics.horizontalAdvance(u'i') == metrics.horizontalAdvance(u'W');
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
