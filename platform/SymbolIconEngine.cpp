/*
 * Draws a symbol through SymbolIcon in a colour taken from a palette that is fetched again on
 * every paint or pixmap request, so one icon follows palette changes. paint converts its rectangle
 * to device pixels and centres the result, and pixmap picks the colour for the mode and the
 * largest square that fits.
 */
#include "platform/SymbolIconEngine.h"

#include "platform/SymbolIcon.h"

#include <QPainter>

namespace vantry {

SymbolIconEngine::SymbolIconEngine(QString symbol, PaletteSource palette, QPalette::ColorRole role)
    : m_symbol(std::move(symbol))
    , m_palette(std::move(palette))
    , m_role(role)
{
}

QColor SymbolIconEngine::color(const QPalette &palette, QPalette::ColorRole role, QIcon::Mode mode)
{
    switch (mode) {
    case QIcon::Disabled: return palette.color(QPalette::Disabled, role);
    // Selected ignores the role, because highlighted text is what stands on a selection's
    // background.
    case QIcon::Selected: return palette.color(QPalette::HighlightedText);
    case QIcon::Normal:
    case QIcon::Active: break;
    }
    return palette.color(role);
}

void SymbolIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    // Asks for the pixmap in device pixels and then tags it with the ratio: a 16×16 rectangle at
    // ratio 2 gets a 32-pixel symbol shown at 16×16.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
    drawn.setDevicePixelRatio(ratio);
    const QSizeF shown = drawn.deviceIndependentSize();
    // Centres the square in a rectangle that is not square: 16×20 at ratio 1 draws 16×16, offset 2
    // down.
    painter->drawPixmap(
        QPointF(rect.x() + (rect.width() - shown.width()) / 2, rect.y() + (rect.height() - shown.height()) / 2), drawn);
}

QPixmap SymbolIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State)
{
    // Without a palette source, the default palette gives the colour.
    const QPalette palette = m_palette ? m_palette() : QPalette();
    // Symbols are square: the largest that fits.
    return SymbolIcon::pixmap(m_symbol, qMin(size.width(), size.height()), color(palette, m_role, mode));
}

bool SymbolIconEngine::isNull()
{
    return SymbolIcon::icon(m_symbol).isNull();
}

QString SymbolIconEngine::iconName()
{
    return SymbolIcon::themeName(m_symbol);
}

QString SymbolIconEngine::key() const
{
    return u"vantry.symbol"_qs;
}

QIconEngine *SymbolIconEngine::clone() const
{
    return new SymbolIconEngine(m_symbol, m_palette, m_role);
}

} // namespace vantry
