#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

namespace vantry {

/// The panel's colours for a palette: the system's named colours in readable light and dark variants, the text
/// shades and fills derived from the palette, and the seven account colours.
class PanelColors
{
public:
    /// What icons and other graphics need against their background (WCAG AA).
    static constexpr double graphicContrast = 3.0;

    explicit PanelColors(const QPalette &palette);

    /// A palette counts as dark when its window colour is dark.
    static bool isDark(const QPalette &palette);

    bool dark() const { return m_dark; }

    QColor green() const;
    QColor orange() const;
    QColor red() const;
    QColor blue() const;
    QColor purple() const;
    QColor pink() const;
    QColor teal() const;
    QColor gray() const;

    QColor primary() const;
    QColor secondary() const;
    QColor tertiary() const;
    /// The faint fill behind badges, chips and tiles.
    QColor quaternaryFill() const;
    QColor accent() const;
    /// The palette's highlight, deepened (or lightened) as far as needed for its highlighted text to read at 4.5:1.
    QColor selection() const;
    /// Hairline dividers.
    QColor separator() const;
    QColor windowBackground() const;

    /// An account colour by its stored name ("blue" … "gray"); blue for an unknown name.
    QColor account(const QString &name) const;

    /// `color` with its alpha multiplied by `opacity`.
    static QColor withOpacity(QColor color, qreal opacity);
    /// The WCAG contrast ratio of two opaque colours: 1 for equal ones, 21 for black on white.
    static double contrastRatio(const QColor &a, const QColor &b);

private:
    QColor pick(QRgb light, QRgb dark) const;

    QPalette m_palette;
    bool m_dark;
};

} // namespace vantry
