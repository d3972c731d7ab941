#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include <functional>

namespace vantry {

/// The panel's symbol names mapped onto the freedesktop icon theme (Adwaita's symbolic icons), with a standard
/// style icon where the theme has none.
class SymbolIcon
{
public:
    /// Gives the style's standard icon for a `QStyle::StandardPixmap` value; installed by the widget layer, which
    /// is the only one that has a style.
    using StandardIconProvider = std::function<QIcon(int standardPixmap)>;

    /// The theme icon name for a symbol; empty for a symbol the table does not know.
    static QString themeName(const QString &symbol);
    /// The `QStyle::StandardPixmap` used when the theme lacks the icon; -1 when there is none.
    static int standardFallback(const QString &symbol);

    /// Makes the theme findable where no desktop set one up (offscreen, bare X servers): adds /usr/share/icons to the
    /// search path only when it is missing, picks Adwaita only when no theme is set, and makes Adwaita the fallback
    /// theme where there is none but hicolor. Idempotent.
    static void ensureTheme();
    static void setStandardIconProvider(StandardIconProvider provider);

    /// The icon of a symbol: the theme's, else the standard fallback, else a null icon.
    static QIcon icon(const QString &symbol);
    /// The symbol drawn in one colour (symbolic icons are monochrome shapes), `size` in device-independent pixels.
    static QPixmap pixmap(const QString &symbol, int size, const QColor &color, qreal devicePixelRatio = 1.0);
    /// A coloured icon for buttons and menu items.
    static QIcon tinted(const QString &symbol, int size, const QColor &color);
    /// `tinted`, drawn alike when its item is disabled, where a style would wash it out: for a menu's information
    /// line, disabled only so that nothing can choose it.
    static QIcon tintedWhenDisabled(const QString &symbol, int size, const QColor &color);
};

} // namespace vantry
