#include "app/panel/PaletteIcon.h"

#include "platform/SymbolIconEngine.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace vantry {

QIcon PaletteIcon::symbol(const QString &symbol, const QWidget *widget)
{
    // Buttons write in ButtonText, tab bars and labels in WindowText.
    const QPalette::ColorRole role = widget->foregroundRole();
    const QPointer<const QWidget> shownBy(widget);
    return QIcon(new SymbolIconEngine(
        symbol, [shownBy] { return shownBy ? shownBy->palette() : QApplication::palette(); }, role));
}

} // namespace vantry
