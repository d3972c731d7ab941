/*
 * Builds one fixed-height site line: a health dot, the domain with optional PHP and Quick Deploy
 * marks, a subtitle that RelativeText refreshes from the store's clock, and the site's actions on
 * the right. Its height comes from the static rowHeight so a list can place rows before building
 * them, and it paints a hover fill only while the pointer is over it.
 */
#include "app/panel/SiteRow.h"

#include "app/panel/ElidedLabel.h"
#include "app/panel/LineBox.h"
#include "app/panel/MenuFont.h"
#include "app/panel/PHPBadge.h"
#include "app/panel/QuickDeployMark.h"
#include "app/panel/RelativeText.h"
#include "app/panel/SiteActions.h"
#include "app/panel/StatusDot.h"
#include "kit/store/ServerStore.h"
#include "platform/PanelColors.h"
#include "platform/RelativeDate.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace vantry {

SiteRow::SiteRow(ServerStore &store, const Site &site, QWidget *parent)
    : HoverTracking(parent)
    , m_site(site)
{
    setObjectName(u"siteRow"_qs);
    // Qt sends hover events only with this attribute set, which the hover tracking and paintEvent
    // depend on.
    setAttribute(Qt::WA_Hover);
    setFixedHeight(rowHeight());
    const PanelColors colors(palette());

    auto *row = new QHBoxLayout(this);
    // The left inset of 48 lines domains up with the section's "No sites" text; the vertical 6 and
    // 6 make up the 12 in rowHeight.
    row->setContentsMargins(48, 6, 12, 6);
    row->setSpacing(8);
    row->addWidget(new StatusDot(site.status.health(), 7, this));

    auto *details = new QVBoxLayout;
    details->setSpacing(1);
    auto *title = new QHBoxLayout;
    title->setSpacing(5);
    // Middle elision keeps both ends of a long domain visible.
    auto *domain = new ElidedLabel(site.domain, Qt::ElideMiddle, this);
    domain->setObjectName(u"siteDomain"_qs);
    domain->setFont(MenuFont::body());
    title->addWidget(domain, 0);
    if (site.phpVersion)
        title->addWidget(new PHPBadge(*site.phpVersion, this));
    if (site.quickDeploy)
        title->addWidget(new QuickDeployMark(this));
    title->addStretch(1);
    details->addLayout(title);

    auto *subtitleLabel = new ElidedLabel(QString(), Qt::ElideRight, this);
    subtitleLabel->setObjectName(u"siteSubtitle"_qs);
    // The lambda holds its own copy of the site and gets the current time from RelativeText, so
    // the "deployed …" part can be recomputed without this row.
    RelativeText::attach(
        subtitleLabel, store.clock()->now(), [site](const QDateTime &now) { return subtitle(site, now); });
    subtitleLabel->setFont(MenuFont::caption());
    subtitleLabel->setColor(colors.secondary());
    details->addWidget(subtitleLabel);
    row->addLayout(details, 1);

    m_actions = new SiteActions(store, site, this);
    row->addWidget(m_actions);
}

QString SiteRow::subtitle(const Site &site, const QDateTime &now)
{
    QStringList parts { site.status.title() };
    // A deploy time takes precedence; "no repository" appears only when there is neither a time
    // nor a repository.
    if (site.lastDeployAt)
        parts << u"deployed "_qs + RelativeDate::format(*site.lastDeployAt, now);
    else if (!site.hasRepository)
        parts << u"no repository"_qs;
    return parts.join(u" \u00B7 "_qs);
}

int SiteRow::rowHeight()
{
    // Asked for every section at each keystroke; the fonts do not change during a run.
    static const int height
        = qMax(LineBox::of(MenuFont::body()).height() + 1 + LineBox::of(MenuFont::caption()).height(), 24) + 12;
    return height;
}

void SiteRow::paintEvent(QPaintEvent *)
{
    // When not hovered nothing is painted, so the panel background shows through.
    if (!isHovered())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), PanelColors(palette()).hoverFill());
}

} // namespace vantry
