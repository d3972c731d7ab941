#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

namespace vantry {

/// The panel's colours for a palette: the system's named colours in readable light and dark variants, the text
/// shades and fills derived from the palette, and the seven account colours. The named colours and the text shades
/// read as small text on the window and on a row under the pointer, whatever the palette.
class PanelColors
{
public:
    /// What small text needs against its background (WCAG AA).
    static constexpr double textContrast = 4.5;
    /// What the text colours aim at, a little above: small text is anti-aliased, and where its thinnest strokes
    /// straddle pixels no pixel takes the full colour; some styles also lighten a selection towards its edge.
    static constexpr double textTarget = 5.5;
    /// What the text of badges aims at, the panel's smallest: at 9 pt, in a light family or with subpixel rendering,
    /// its thinnest strokes keep only about 0.7 of their colour's contrast.
    static constexpr double smallTextTarget = 6.5;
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
    /// Opaque, softer than primary.
    QColor secondary() const;
    /// `text` softened as secondary() softens the primary text, on `background` (dark or not), kept readable there:
    /// for text drawn on a fill other than the panel's ground.
    static QColor secondaryOf(const QColor &text, bool dark, const QColor &background);
    /// Opaque, softer than secondary where the palette leaves room for it.
    QColor tertiary() const;
    /// The faint fill behind badges, chips and tiles.
    QColor quaternaryFill() const;
    QColor accent() const;
    /// The palette's highlight, deepened (or lightened) as far as its highlighted text needs to read on it.
    QColor selection() const;
    /// Hairline dividers.
    QColor separator() const;
    /// The shade over a row under the pointer.
    QColor hoverFill() const;
    QColor windowBackground() const;
    /// What the panel's plain texts sit on at the least contrast: the window under a row's hover shade.
    QColor ground() const;
    /// What `fill` shows as over the ground: the background of a text drawn on that fill.
    QColor groundUnder(const QColor &fill) const;

    /// An account colour by its stored name ("blue" … "gray"); blue for an unknown name.
    QColor account(const QString &name) const;

    /// `color` with its alpha multiplied by `opacity`.
    static QColor withOpacity(QColor color, qreal opacity);
    /// The WCAG contrast ratio of two opaque colours: 1 for equal ones, 21 for black on white.
    static double contrastRatio(const QColor &a, const QColor &b);
    /// `top` drawn over the opaque `bottom`.
    static QColor over(const QColor &top, const QColor &bottom);
    /// `color`, drawn over the opaque `background` when translucent, darkened or lightened just as far as it takes to
    /// reach `ratio` against it: unchanged when it does already, black or white when nothing less does. Opaque.
    static QColor readable(const QColor &color, const QColor &background, double ratio = textTarget);

private:
    QColor pick(QRgb light, QRgb dark) const;

    QPalette m_palette;
    bool m_dark;
};

} // namespace vantry
