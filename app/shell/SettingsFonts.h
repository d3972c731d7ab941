#pragma once

#include <QFont>

// The settings window's text sizes, relative to the font a widget already has.
namespace vantry::settingsFonts {

/// Fine print: footers, status lines, small links.
inline QFont caption(QFont base)
{
    base.setPointSizeF(base.pointSizeF() * 0.85);
    return base;
}

/// Sheet headlines.
inline QFont headline(QFont base)
{
    base.setPointSizeF(base.pointSizeF() * 1.1);
    base.setBold(true);
    return base;
}

} // namespace vantry::settingsFonts
