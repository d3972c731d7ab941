#include "platform/PanelColors.h"

#include <algorithm>
#include <cmath>

namespace vantry {

PanelColors::PanelColors(const QPalette &palette) : m_palette(palette), m_dark(isDark(palette)) {}

bool PanelColors::isDark(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor PanelColors::pick(QRgb light, QRgb dark) const
{
    return QColor::fromRgb(m_dark ? dark : light);
}

// Light variants are deep enough to read as text on a light window; dark variants are lifted for dark windows.
QColor PanelColors::green() const { return pick(0x1f8a4c, 0x33d17a); }
QColor PanelColors::orange() const { return pick(0xc75f00, 0xffa348); }
QColor PanelColors::red() const { return pick(0xd0202f, 0xff6b6b); }
QColor PanelColors::blue() const { return pick(0x1c71d8, 0x62a0ea); }
QColor PanelColors::purple() const { return pick(0x8e44ad, 0xc38ee0); }
QColor PanelColors::pink() const { return pick(0xc2185b, 0xf48fb1); }
QColor PanelColors::teal() const { return pick(0x0f7f86, 0x4fc3c8); }
QColor PanelColors::gray() const { return pick(0x6e6e73, 0xa1a1a8); }

QColor PanelColors::primary() const { return m_palette.color(QPalette::WindowText); }
QColor PanelColors::secondary() const { return withOpacity(primary(), m_dark ? 0.62 : 0.6); }
QColor PanelColors::tertiary() const { return withOpacity(primary(), m_dark ? 0.42 : 0.38); }
QColor PanelColors::quaternaryFill() const { return withOpacity(primary(), m_dark ? 0.14 : 0.08); }
QColor PanelColors::separator() const { return withOpacity(primary(), m_dark ? 0.2 : 0.15); }
QColor PanelColors::accent() const { return m_palette.color(QPalette::Highlight); }

QColor PanelColors::selection() const
{
    // Many desktops' blue selection under white text reads at under 4:1; WCAG asks 4.5:1 of small text.
    const QColor text = m_palette.color(QPalette::HighlightedText);
    const QColor away = text.lightness() >= 128 ? QColor(Qt::black) : QColor(Qt::white);
    QColor background = m_palette.color(QPalette::Highlight);
    for (int step = 0; step < 20 && contrastRatio(text, background) < 4.5; ++step) {
        background = QColor::fromRgbF(background.redF() * 0.95f + away.redF() * 0.05f,
            background.greenF() * 0.95f + away.greenF() * 0.05f, background.blueF() * 0.95f + away.blueF() * 0.05f);
    }
    return background;
}

QColor PanelColors::windowBackground() const { return m_palette.color(QPalette::Window); }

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
    // WCAG 2 relative luminance of sRGB colours.
    const auto luminance = [](const QColor &color) {
        const auto linear = [](double channel) {
            return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        const QColor rgb = color.toRgb();
        return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
    };
    const double first = luminance(a);
    const double second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

} // namespace vantry
