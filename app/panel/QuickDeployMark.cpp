/*
 * A 12 px bolt tinted with the parent's secondary colour, or the default palette's without a
 * parent.
 */
#include "app/panel/QuickDeployMark.h"

#include "platform/PanelColors.h"

namespace vantry {

QuickDeployMark::QuickDeployMark(QWidget *parent)
    : SymbolLabel(u"bolt.fill"_qs, 12, PanelColors(parent ? parent->palette() : QPalette()).secondary(), parent)
{
    setObjectName(u"quickDeployMark"_qs);
    setToolTip(u"Quick Deploy: Ploi deploys every push"_qs);
    setAccessibleName(u"Quick Deploy on"_qs);
}

} // namespace vantry
