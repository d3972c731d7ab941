/*
 * Builds one favourite's tile: a health dot, a column with the domain (plus a quick-deploy mark
 * when set) over a subtitle, and the site's actions at the end. The subtitle is produced by
 * subtitle() for a given time, and RelativeText is handed the store clock's current time and a
 * function that recomputes it. The tile's fixed height comes from tileHeight(), which
 * FavoritesSection also uses to size itself, so the layout margins here and that sum must agree.
 * Painting fills a rounded rectangle at backgroundOpacity(), which is stronger while the pointer
 * is over the tile.
 */
#include "app/panel/FavoriteTile.h"

#include "app/panel/ElidedLabel.h"
#include "app/panel/LineBox.h"
#include "app/panel/MenuFont.h"
#include "app/panel/QuickDeployMark.h"
#include "app/panel/RelativeText.h"
#include "app/panel/SiteActions.h"
#include "app/panel/StatusDot.h"
#include "platform/PanelColors.h"
#include "platform/RelativeDate.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vantry {

FavoriteTile::FavoriteTile(ServerStore &store, const ServerStore::Favorite &favorite, QWidget *parent)
    : HoverTracking(parent)
    , m_favorite(favorite)
{
    setObjectName(u"favoriteTile"_qs);
    setAttribute(Qt::WA_Hover);
    // A fixed height lets the section compute its own height from tileHeight() without laying the
    // tiles out.
    setFixedHeight(tileHeight());
    const Site &site = favorite.site;
    const PanelColors colors(palette());

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 7, 6, 7);
    row->setSpacing(8);
    row->addWidget(new StatusDot(site.status.health(), 8, this));

    auto *details = new QVBoxLayout;
    details->setSpacing(1);
    auto *title = new QHBoxLayout;
    title->setSpacing(5);
    // Middle elision keeps both the start and the end of a long domain visible.
    auto *domain = new ElidedLabel(site.domain, Qt::ElideMiddle, this);
    domain->setObjectName(u"favoriteDomain"_qs);
    domain->setFont(MenuFont::body());
    title->addWidget(domain);
    if (site.quickDeploy)
        title->addWidget(new QuickDeployMark(this));
    // The stretch keeps the quick-deploy mark right beside the domain instead of pushed to the far
    // edge.
    title->addStretch(1);
    details->addLayout(title);
    auto *subtitleLabel = new ElidedLabel(QString(), Qt::ElideRight, this);
    subtitleLabel->setObjectName(u"favoriteSubtitle"_qs);
    // The lambda copies the favourite, so it stays valid after the constructor's argument is gone.
    RelativeText::attach(
        subtitleLabel, store.clock()->now(), [favorite](const QDateTime &now) { return subtitle(favorite, now); });
    subtitleLabel->setFont(MenuFont::caption());
    // On the tile's fill, at its deepest under the pointer.
    subtitleLabel->setColor(PanelColors::readable(
        colors.secondary(), colors.groundUnder(PanelColors::withOpacity(colors.quaternaryFill(), hoveredOpacity))));
    details->addWidget(subtitleLabel);
    // Stretch factor 1 gives the text column the spare width, so the labels elide before the
    // actions lose room.
    row->addLayout(details, 1);

    m_actions = new SiteActions(store, site, this);
    row->addWidget(m_actions);
}

QString FavoriteTile::subtitle(const ServerStore::Favorite &favorite, const QDateTime &now)
{
    const Site &site = favorite.site;
    // Only an active site with a recorded deploy shows its deploy time; any other site shows its
    // status title, e.g. server "web-1" gives "web-1 · " followed by that title.
    const QString state = site.status.kind() == SiteStatus::active && site.lastDeployAt
        ? u"deployed "_qs + RelativeDate::format(*site.lastDeployAt, now)
        : site.status.title();
    return favorite.server.name + u" \u00B7 "_qs + state;
}

int FavoriteTile::tileHeight()
{
    // The 1 is the spacing between the two lines set on the details layout.
    const int text = LineBox::of(MenuFont::body()).height() + 1 + LineBox::of(MenuFont::caption()).height();
    // The 14 is the 7-pixel top and bottom margins of the row; e.g. text lines of 17 + 1 + 14 = 32
    // give a tile 46 high, and text shorter than 24 still gets 24.
    return qMax(text, 24) + 14;
}

void FavoriteTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The whole widget is the tile, so the fill is its entire rectangle with 8-pixel corners.
    path.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(path, PanelColors::withOpacity(PanelColors(palette()).quaternaryFill(), backgroundOpacity()));
}

} // namespace vantry
