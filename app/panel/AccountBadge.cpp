/*
 * Shows a Ploi account's name on a capsule padded 5 by 1, in the account's colour over a fill of
 * that colour at 15% opacity.
 */
#include "app/panel/AccountBadge.h"

#include "app/panel/MenuFont.h"
#include "platform/PanelColors.h"

namespace vantry {

AccountBadge::AccountBadge(const PloiAccount &account, QWidget *parent)
    : Capsule(account.name, 5, 1, parent)
{
    setObjectName(u"accountBadge"_qs);
    setFont(MenuFont::system(10, QFont::Medium));
    const QColor color = PanelColors(palette()).account(rawValue(account.color));
    setColors(color, PanelColors::withOpacity(color, 0.15));
    setToolTip(u"Ploi account "_qs + account.name);
}

} // namespace vantry
