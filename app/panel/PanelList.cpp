/*
 * Keeps the favourites and server groups, lays out one Entry per section with its top and computed
 * height (place), and builds widgets only for entries that overlap the scroller's view (realize).
 * Each built widget is stored with a signature, a serialized snapshot of what it shows; realize
 * rebuilds a section only when that changes and discards widgets that leave the view. Scrolling,
 * viewport resizes and the list's own moves and resizes call realize; new content and collapse
 * toggles go through place first. m_collapsed keeps the user's collapsed server ids across content
 * changes.
 */
#include "app/panel/PanelList.h"

#include "app/panel/FavoritesSection.h"
#include "app/panel/ServerSection.h"

#include <QDataStream>
#include <QEvent>
#include <QIODevice>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace vantry {

namespace {
// Space above the first section and below the last: favourites of 100 and one server of 60 give a
// content height of 4 + 100 + 60 + 4 = 168.
constexpr int padding = 4;
} // namespace

PanelList::PanelList(ServerStore &store, UserDefaults &settings, QScrollArea &scroller, QWidget *parent)
    : QWidget(parent), m_store(store), m_settings(settings), m_scroller(scroller)
{
    setObjectName(u"panelList"_qs);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(m_scroller.verticalScrollBar(), &QScrollBar::valueChanged, this, &PanelList::realize);
    // A taller view shows more sections.
    m_scroller.viewport()->installEventFilter(this);
}

void PanelList::setContent(const QList<ServerStore::Favorite> &favorites,
                           const QList<ServerStore::ServerGroup> &groups, bool isFiltered, bool showAccountBadges)
{
    m_favorites = favorites;
    m_groups = groups;
    m_filtered = isFiltered;
    m_badges = showAccountBadges;
    // Rebuilt on every change because indices shift; for a repeated server id the later index
    // wins.
    m_groupIndex.clear();
    m_groupIndex.reserve(groups.size());
    for (qsizetype i = 0; i < groups.size(); ++i)
        m_groupIndex.insert(groups[i].server.id, i);
    place();
}

void PanelList::place()
{
    // Entries are added in order of increasing top with no gaps, which realize's binary search
    // relies on.
    m_entries.clear();
    m_entries.reserve(size_t(m_groups.size()) + 1);
    int top = padding;
    if (!m_favorites.isEmpty()) {
        // A search shows the favourites expanded whatever the stored setting.
        const bool collapsed = FavoritesSection::isCollapsed(m_settings) && !m_filtered;
        const int height = FavoritesSection::heightFor(m_favorites.size(), collapsed);
        m_entries.push_back({favoritesKey, top, height});
        top += height;
    }
    for (const ServerStore::ServerGroup &group : std::as_const(m_groups)) {
        // m_collapsed is left untouched while filtered, so sections collapsed before a search
        // close again once it ends.
        const bool open = m_filtered || !m_collapsed.contains(group.server.id);
        const int height = ServerSection::heightFor(group.sites.size(), open);
        m_entries.push_back({group.server.id, top, height});
        top += height;
    }
    const int contentHeight = top + padding;
    // Geometry update and signal only on a new total, so refreshes that keep every height do not
    // relayout the panel.
    const bool heightChanged = contentHeight != m_contentHeight;
    m_contentHeight = contentHeight;
    realize();
    if (heightChanged) {
        updateGeometry();
        Q_EMIT contentHeightChanged();
    }
}

void PanelList::realize()
{
    // The part of the list in the column's view; while the panel is hidden its geometry may be out of date, so at
    // least the list's first screenful is built.
    const QWidget *column = m_scroller.widget();
    // The list's offset in the column turns the scroll value into list coordinates; 0 when the
    // list is not under it.
    const int offset = column && column->isAncestorOf(this) ? mapTo(column, QPoint()).y() : 0;
    // Scroll value 300 with the list 40 down the column gives viewTop 260.
    const int viewTop = qMax(0, m_scroller.verticalScrollBar()->value() - offset);
    // At least maximumHeight (500) even when the viewport is smaller or stale: viewTop 260 gives
    // viewBottom 760 at least.
    const int viewBottom = viewTop + qMax(m_scroller.viewport()->height(), maximumHeight);
    // First entry whose bottom passes viewTop; one at top 200 with height 60 ends at 260 and is
    // skipped.
    const auto first = std::partition_point(m_entries.begin(), m_entries.end(),
                                            [viewTop](const Entry &e) { return e.top + e.height <= viewTop; });
    QSet<qint64> wanted;
    for (auto it = first; it != m_entries.end() && it->top < viewBottom; ++it) {
        wanted.insert(it->key);
        const QByteArray sig = signature(*it);
        auto built = m_built.find(it->key);
        // Changed content: the old widget goes and a new one is built below.
        if (built != m_built.end() && built->signature != sig) {
            discard(it->key);
            built = m_built.end();
        }
        if (built == m_built.end())
            built = m_built.insert(it->key, Built{build(*it), sig});
        else if (auto *section = qobject_cast<ServerSection *>(built->widget))
            section->setFiltered(m_filtered); // a search opens a kept section in place instead of rebuilding it
        // Set on every pass, since tops and the width can change without a rebuild; a new child of
        // a shown widget stays hidden until shown.
        built->widget->setGeometry(0, it->top, width(), it->height);
        if (built->widget->isHidden())
            built->widget->show();
    }
    // Keys are copied because discard erases from m_built.
    const QList<qint64> keys = m_built.keys();
    for (qint64 key : keys)
        if (!wanted.contains(key))
            discard(key);
}

QByteArray PanelList::signature(const Entry &entry) const
{
    // Everything a section shows: its data and the store states it reads when built.
    QByteArray bytes;
    // Equal bytes mean equal content; optional fields are written with an empty default so the
    // stream keeps one shape.
    QDataStream out(&bytes, QIODevice::WriteOnly);
    auto siteState = [&](const Site &site) {
        out << site.id << site.domain << int(site.status.kind()) << site.status.text() << site.hasRepository
            << site.quickDeploy << site.phpVersion.value_or(QString()) << site.projectType.value_or(QString())
            << site.lastDeployAt.value_or(QDateTime()) << m_store.isDeploying(site);
    };
    if (entry.key == favoritesKey) {
        // Filtering and the stored collapse both change what the favourites show, so they are part
        // of its signature.
        out << m_filtered << FavoritesSection::isCollapsed(m_settings);
        for (const ServerStore::Favorite &favorite : m_favorites) {
            siteState(favorite.site);
            out << favorite.server.name;
        }
        return bytes;
    }
    // The key comes from an entry made from m_groups, so the index lookup finds it.
    const ServerStore::ServerGroup &group = m_groups[m_groupIndex.value(entry.key)];
    const Server &server = group.server;
    out << server.name << server.ipAddress.value_or(QString()) << int(server.status.kind()) << server.status.text()
        << server.sshPort << qint64(server.services.size()) << m_store.isBusy(server)
        << m_store.unreachableSince(server).value_or(QDateTime()) << m_collapsed.contains(server.id);
    for (const ServerService &service : server.services)
        out << service.rawValue();
    out << m_badges;
    if (m_badges)
        out << group.account.id << group.account.name << rawValue(group.account.color);
    for (const Site &site : group.sites)
        siteState(site);
    return bytes;
}

QWidget *PanelList::build(const Entry &entry)
{
    if (entry.key == favoritesKey) {
        auto *section = new FavoritesSection(m_store, m_favorites, m_filtered, m_settings, this);
        // Collapsing changes the section's height, so every top below it is recomputed.
        connect(section, &FavoritesSection::collapsedChanged, this, [this] { place(); });
        return section;
    }
    const ServerStore::ServerGroup &group = m_groups[m_groupIndex.value(entry.key)];
    auto *section = new ServerSection(m_store, group.server, group.sites, m_filtered,
                                      m_badges ? std::optional<PloiAccount>(group.account) : std::nullopt,
                                      !m_collapsed.contains(group.server.id), this);
    connect(section, &ServerSection::expandedChanged, this, [this](qint64 serverID, bool expanded) {
        if (expanded)
            m_collapsed.remove(serverID);
        else
            m_collapsed.insert(serverID);
        // The section already shows its new state; keep it rather than rebuild it from under the click.
        if (auto it = m_built.find(serverID); it != m_built.end()) {
            const auto entry = std::find_if(m_entries.begin(), m_entries.end(),
                                            [serverID](const Entry &e) { return e.key == serverID; });
            if (entry != m_entries.end())
                it->signature = signature(*entry);
        }
        place();
    });
    return section;
}

void PanelList::discard(qint64 key)
{
    const auto it = m_built.find(key);
    if (it == m_built.end())
        return;
    // Later: the widget may be the one whose click led here.
    it->widget->hide();
    it->widget->deleteLater();
    // Out of m_built at once, so section() returns null for it before the deferred delete.
    m_built.erase(it);
}

ServerSection *PanelList::section(qint64 serverID) const
{
    const auto it = m_built.constFind(serverID);
    // Null too when the widget under the key is not of the asked type.
    return it == m_built.constEnd() ? nullptr : qobject_cast<ServerSection *>(it->widget);
}

FavoritesSection *PanelList::favoritesSection() const
{
    const auto it = m_built.constFind(favoritesKey);
    return it == m_built.constEnd() ? nullptr : qobject_cast<FavoritesSection *>(it->widget);
}

void PanelList::scrollToServer(qint64 serverID)
{
    const QWidget *column = m_scroller.widget();
    // Linear search over the entries; an unknown id changes nothing.
    for (const Entry &entry : m_entries) {
        if (entry.key == serverID) {
            // The scroll bar clamps the value to its range; realize is called here as well because
            // an unchanged value emits no valueChanged.
            m_scroller.verticalScrollBar()->setValue(mapTo(column, QPoint(0, entry.top)).y());
            realize();
            return;
        }
    }
}

QSize PanelList::sizeHint() const
{
    // As tall as its sections; its width is the panel's to set.
    return {0, m_contentHeight};
}

QSize PanelList::minimumSizeHint() const
{
    // Equal to the hint so the layout cannot squeeze the list below its content; the column
    // scrolls instead.
    return sizeHint();
}

bool PanelList::eventFilter(QObject *watched, QEvent *event)
{
    // A viewport resize moves viewBottom.
    if (watched == m_scroller.viewport() && event->type() == QEvent::Resize)
        realize();
    return QWidget::eventFilter(watched, event);
}

void PanelList::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // A move changes the list's offset in the column.
    realize();
}

void PanelList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The width feeds every section's geometry.
    realize();
}

} // namespace vantry
