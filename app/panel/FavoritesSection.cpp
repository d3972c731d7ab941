/*
 * Builds the favourites section: a header button with a chevron and caption, then either one tile
 * per favourite or, when shown collapsed, a count and the worst non-healthy health dot in the
 * header. The collapsed flag is read from the user settings at construction; a search overrides it
 * for display only. Toggling writes and syncs the setting and emits collapsedChanged, but leaves
 * this section's widgets and height as they were built. heightFor() repeats the layout's padding
 * and spacing, so the list can place the section without laying it out.
 */
#include "app/panel/FavoritesSection.h"

#include "app/panel/Chevron.h"
#include "app/panel/FavoriteTile.h"
#include "app/panel/MenuFont.h"
#include "app/panel/PlainButton.h"
#include "app/panel/StatusDot.h"
#include "app/panel/TextColor.h"
#include "platform/PanelColors.h"
#include "platform/UserDefaults.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace vantry {

namespace {

// These three values are used both by the layout and by heightFor(); changing one in only one
// place makes the fixed height disagree with the content.
constexpr int spacing = 6;
constexpr int paddingTop = 6;
constexpr int paddingBottom = 8;

int headerHeight()
{
    // Never shorter than 11 pixels, even if the 11-point demibold font measures less.
    return qMax(QFontMetrics(MenuFont::system(11, QFont::DemiBold)).height(), 11);
}

QLabel *captionLabel(const QString &text, QFont::Weight weight, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(MenuFont::system(11, weight));
    setTextColor(label, color);
    return label;
}

} // namespace

FavoritesSection::FavoritesSection(ServerStore &store, const QList<ServerStore::Favorite> &favorites,
                                   bool isFiltered, UserDefaults &settings, QWidget *parent)
    : QWidget(parent), m_settings(settings), m_filtered(isFiltered), m_collapsed(isCollapsed(settings))
{
    setObjectName(u"favoritesSection"_qs);
    const PanelColors colors(palette());
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(12, paddingTop, 12, paddingBottom);
    stack->setSpacing(spacing);

    auto *header = new PlainButton(this);
    header->setObjectName(u"favoritesHeader"_qs);
    header->setFixedHeight(headerHeight());
    // The tooltip follows the shown state, so during a search it offers to collapse even when the
    // stored flag is already collapsed.
    header->setToolTip(isShownCollapsed() ? u"Expand favorites"_qs : u"Collapse favorites"_qs);
    auto *label = new QHBoxLayout(header);
    label->setContentsMargins(0, 0, 0, 0);
    label->setSpacing(6);
    m_chevron = new Chevron(!isShownCollapsed(), colors.secondary(), header);
    label->addWidget(m_chevron);
    auto *caption = captionLabel(u"Favorites"_qs.toUpper(), QFont::DemiBold, colors.secondary(), header);
    caption->setObjectName(u"favoritesCaption"_qs);
    label->addWidget(caption);
    // The count and the health dot only appear while the tiles are hidden, as a summary of them.
    if (isShownCollapsed()) {
        auto *count = captionLabel(QString::number(qint64(favorites.size())), QFont::Normal, colors.secondary(),
                                   header);
        count->setObjectName(u"favoritesCount"_qs);
        label->addWidget(count);
        // With no favourites the loop does not run and this stays empty, so no dot is added.
        std::optional<Health> worstHealth;
        for (const ServerStore::Favorite &favorite : favorites)
            worstHealth = worst(worstHealth.value_or(Health::healthy), favorite.site.status.health());
        // A dot is shown only when at least one favourite is worse than healthy.
        if (worstHealth && *worstHealth != Health::healthy)
            label->addWidget(new StatusDot(*worstHealth, 7, header));
    }
    label->addStretch(1);
    connect(header, &QAbstractButton::clicked, this, &FavoritesSection::toggleCollapsedAnimated);
    stack->addWidget(header);

    // Tiles are not created at all while shown collapsed, so tiles() is then empty.
    if (!isShownCollapsed()) {
        for (const ServerStore::Favorite &favorite : favorites) {
            auto *tile = new FavoriteTile(store, favorite, this);
            stack->addWidget(tile);
            m_tiles.append(tile);
        }
    }
    // The height is computed rather than taken from the layout, using the same shown state that
    // chose whether tiles exist.
    setFixedHeight(heightFor(favorites.size(), isShownCollapsed()));
}

QString FavoritesSection::collapsedKey()
{
    return u"favoritesCollapsed"_qs;
}

bool FavoritesSection::isCollapsed(const UserDefaults &settings)
{
    return settings.boolValue(collapsedKey());
}

void FavoritesSection::toggleCollapsedAnimated()
{
    // Only the flag and the setting change here; the section is not rebuilt, so a collapsedChanged
    // listener must redraw the list.
    m_collapsed = !m_collapsed;
    m_settings.set(collapsedKey(), m_collapsed);
    // Synced at once so the choice is stored even if the app quits before the settings would be
    // written otherwise.
    m_settings.sync();
    Q_EMIT collapsedChanged(m_collapsed);
}

int FavoritesSection::heightFor(qsizetype count, bool shownCollapsed)
{
    // Collapsed, the section is just the header between its paddings, e.g. 6 + 14 + 8 = 28.
    int height = paddingTop + headerHeight() + paddingBottom;
    if (!shownCollapsed)
        height += int(count) * (FavoriteTile::tileHeight() + spacing);
    return height;
}

void FavoritesSection::paintEvent(QPaintEvent *)
{
    // The divider along the bottom edge, inset like the content.
    QPainter painter(this);
    painter.setPen(PanelColors(palette()).separator());
    // Drawn on the last pixel row, inside paddingBottom, and inset 12 on each side to line up with
    // the content margins.
    painter.drawLine(12, height() - 1, width() - 13, height() - 1);
}

} // namespace vantry
