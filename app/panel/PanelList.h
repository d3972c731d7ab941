#pragma once

#include "kit/store/ServerStore.h"

#include <QHash>
#include <QSet>
#include <QWidget>

#include <vector>

class QScrollArea;

namespace vantry {

class FavoritesSection;
class ServerSection;
class UserDefaults;

// The panel's list: the favourites section, then one section per server. It is as tall as its content and scrolls
// in the panel's column (`scroller`, whose widget holds it). Sections are placed by their computed heights and only
// those in view are built, so thousands of servers cost no more than a screenful. A section whose content did not
// change is kept as it is (an open menu or alert survives a refresh).
class PanelList : public QWidget
{
    Q_OBJECT

public:
    // The most of the list the panel shows at once; it scrolls beyond.
    static constexpr int maximumHeight = 500;

    PanelList(ServerStore &store, UserDefaults &settings, QScrollArea &scroller, QWidget *parent = nullptr);

    void setContent(const QList<ServerStore::Favorite> &favorites, const QList<ServerStore::ServerGroup> &groups,
                    bool isFiltered, bool showAccountBadges);

    // Built sections only: a section scrolled out of view has none.
    ServerSection *section(qint64 serverID) const;
    FavoritesSection *favoritesSection() const;
    int builtSectionCount() const { return int(m_built.size()); }
    int contentHeight() const { return m_contentHeight; }
    // Scrolls the column so the server's section is at its top (as far as the column scrolls).
    void scrollToServer(qint64 serverID);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void contentHeightChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Entry
    {
        qint64 key = 0; // the server id; favouritesKey for the favourites section
        int top = 0;
        int height = 0;
    };
    struct Built
    {
        QWidget *widget = nullptr;
        QByteArray signature;
    };

    static constexpr qint64 favoritesKey = -1;

    void place();
    void realize();
    QWidget *build(const Entry &entry);
    QByteArray signature(const Entry &entry) const;
    void discard(qint64 key);

    ServerStore &m_store;
    UserDefaults &m_settings;
    QScrollArea &m_scroller;
    QList<ServerStore::Favorite> m_favorites;
    QList<ServerStore::ServerGroup> m_groups;
    QHash<qint64, qsizetype> m_groupIndex;
    bool m_filtered = false;
    bool m_badges = false;
    std::vector<Entry> m_entries;
    QHash<qint64, Built> m_built;
    QSet<qint64> m_collapsed;
    int m_contentHeight = 0;
};

} // namespace vantry
