/*
 * Labels a PHP version as a capsule in design size 10, medium weight, secondary text on the
 * quaternary fill.
 */
#include "app/panel/PHPBadge.h"

#include "app/panel/MenuFont.h"
#include "platform/PanelColors.h"

namespace vantry {

PHPBadge::PHPBadge(const QString &version, QWidget *parent) : Capsule(u"PHP "_qs + version, 5, 1, parent)
{
    setObjectName(u"phpBadge"_qs);
    setFont(MenuFont::system(10, QFont::Medium));
    const PanelColors colors(palette());
    setColors(colors.secondary(), colors.quaternaryFill());
}

} // namespace vantry
