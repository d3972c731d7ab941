/*
 * Shows a symbol at a fixed square size; setSymbol renders again at the widget's pixel ratio,
 * reusing the stored size.
 */
#include "app/panel/SymbolLabel.h"

#include "platform/SymbolIcon.h"

namespace vantry {

SymbolLabel::SymbolLabel(const QString &symbol, int size, const QColor &color, QWidget *parent)
    : QLabel(parent), m_size(size)
{
    setFixedSize(size, size);
    setSymbol(symbol, color);
}

void SymbolLabel::setSymbol(const QString &symbol, const QColor &color)
{
    m_symbol = symbol;
    setPixmap(SymbolIcon::pixmap(symbol, m_size, color, devicePixelRatioF()));
}

} // namespace vantry
