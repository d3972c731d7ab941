#pragma once

#include <QIcon>
#include <QString>

class QWidget;

namespace vantry {

/// Icons for the widgets of every window, drawn as the panel draws its own: in a colour of the palette, so they read
/// in light and dark palettes alike.
class PaletteIcon
{
public:
    /// The symbol in the colour `widget` writes its text in, taken from its palette each time it is drawn: the icon
    /// follows a palette that changes while it shows. Null when neither the theme nor the style has the symbol.
    static QIcon symbol(const QString &symbol, const QWidget *widget);
};

} // namespace vantry
