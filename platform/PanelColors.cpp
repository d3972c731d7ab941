#include "platform/PanelColors.h"

#include <algorithm>
#include <cmath>

namespace vantry {

namespace {

// WCAG 2 relative luminance of an sRGB colour.
double luminance(const QColor &color)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

// Part `amount` of the way from `from` to `to`, in 8-bit channels as it is drawn.
QColor mix(const QColor &from, const QColor &to, double amount)
{
    const auto channel = [amount](int a, int b) { return qRound(a + (b - a) * amount); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()));
}

} // namespace

PanelColors::PanelColors(const QPalette &palette) : m_palette(palette), m_dark(isDark(palette)) {}

bool PanelColors::isDark(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor PanelColors::pick(QRgb light, QRgb dark) const
{
    // Statuses are also written in these colours: a window of another shade than the one they were chosen for moves
    // them just as far as reading needs.
    return readable(QColor::fromRgb(m_dark ? dark : light), ground());
}

// Light variants are deep for a light window; dark variants are lifted for dark windows.
QColor PanelColors::green() const { return pick(0x1f8a4c, 0x33d17a); }
QColor PanelColors::orange() const { return pick(0xc75f00, 0xffa348); }
QColor PanelColors::red() const { return pick(0xd0202f, 0xff6b6b); }
QColor PanelColors::blue() const { return pick(0x1c71d8, 0x62a0ea); }
QColor PanelColors::purple() const { return pick(0x8e44ad, 0xc38ee0); }
QColor PanelColors::pink() const { return pick(0xc2185b, 0xf48fb1); }
QColor PanelColors::teal() const { return pick(0x0f7f86, 0x4fc3c8); }
QColor PanelColors::gray() const { return pick(0x6e6e73, 0xa1a1a8); }

QColor PanelColors::primary() const { return m_palette.color(QPalette::WindowText); }
QColor PanelColors::secondary() const { return secondaryOf(primary(), m_dark, ground()); }
QColor PanelColors::tertiary() const { return readable(withOpacity(primary(), m_dark ? 0.42 : 0.38), ground()); }
QColor PanelColors::quaternaryFill() const { return withOpacity(primary(), m_dark ? 0.14 : 0.08); }
QColor PanelColors::separator() const { return withOpacity(primary(), m_dark ? 0.2 : 0.15); }
QColor PanelColors::accent() const { return m_palette.color(QPalette::Highlight); }

QColor PanelColors::secondaryOf(const QColor &text, bool dark, const QColor &background)
{
    return readable(withOpacity(text, dark ? 0.62 : 0.6), background);
}

QColor PanelColors::selection() const
{
    // Many desktops' blue selection under white text reads at under 4:1.
    return readable(m_palette.color(QPalette::Highlight), m_palette.color(QPalette::HighlightedText));
}

QColor PanelColors::hoverFill() const { return withOpacity(primary(), 0.06); }
QColor PanelColors::windowBackground() const { return m_palette.color(QPalette::Window); }
QColor PanelColors::ground() const { return over(hoverFill(), windowBackground()); }
QColor PanelColors::groundUnder(const QColor &fill) const { return over(fill, ground()); }

QColor PanelColors::account(const QString &name) const
{
    if (name == u"purple")
        return purple();
    if (name == u"pink")
        return pink();
    if (name == u"orange")
        return orange();
    if (name == u"green")
        return green();
    if (name == u"teal")
        return teal();
    if (name == u"gray")
        return gray();
    return blue();
}

QColor PanelColors::withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

double PanelColors::contrastRatio(const QColor &a, const QColor &b)
{
    const double first = luminance(a);
    const double second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor PanelColors::over(const QColor &top, const QColor &bottom)
{
    return mix(bottom, top, top.alphaF());
}

QColor PanelColors::readable(const QColor &color, const QColor &background, double ratio)
{
    const QColor start = over(color, background);
    if (contrastRatio(start, background) >= ratio)
        return start;
    // Away from the background on the side the colour lies, unless only the other side gets there.
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    const double ground = luminance(background);
    bool darker = luminance(start) <= ground;
    if (contrastRatio(darker ? black : white, background) < ratio) {
        if (contrastRatio(darker ? white : black, background) < ratio)
            return contrastRatio(black, background) >= contrastRatio(white, background) ? black : white;
        darker = !darker;
    }
    const QColor end = darker ? black : white;
    // The least amount of `end` that reaches the ratio on the far side; a bisection, as each step moves every
    // channel the same way.
    const auto reaches = [&](const QColor &candidate) {
        return (luminance(candidate) < ground) == darker && contrastRatio(candidate, background) >= ratio;
    };
    double enough = 1;
    double tooLittle = 0;
    for (int step = 0; step < 16; ++step) {
        const double middle = (enough + tooLittle) / 2;
        if (reaches(mix(start, end, middle)))
            enough = middle;
        else
            tooLittle = middle;
    }
    return mix(start, end, enough);
}

} // namespace vantry
