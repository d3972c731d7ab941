#pragma once

#include "kit/store/ServerStore.h"

#include <QHash>
#include <QScrollArea>
#include <QSet>

#include <vector>

namespace vantry {

class FavoritesSection;
class ServerSection;
class UserDefaults;

// The panel's scrolling list: the favourites section, then one section per server. Sections are placed by their
// computed heights and only those in view are built, so thousands of servers cost no more than a screenful.
// A section whose content did not change is kept as it is (an open menu or alert survives a refresh).
class PanelList : public QScrollArea
{
    Q_OBJECT

public:
    static constexpr int maximumHeight = 500;

    PanelList(ServerStore &store, UserDefaults &settings, QWidget *parent = nullptr);

    void setContent(const QList<ServerStore::Favorite> &favorites, const QList<ServerStore::ServerGroup> &groups,
                    bool isFiltered, bool showAccountBadges);

    // Built sections only: a section scrolled out of view has none.
    ServerSection *section(qint64 serverID) const;
    FavoritesSection *favoritesSection() const;
    int builtSectionCount() const { return int(m_built.size()); }
    int contentHeight() const { return m_contentHeight; }
    // The most the list may take when the panel is short of room on the screen; it scrolls beyond.
    void setHeightLimit(int height);
    void scrollToServer(qint64 serverID);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void contentHeightChanged();

protected:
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
    void resizeCanvas();
    void realize();
    QWidget *build(const Entry &entry);
    QByteArray signature(const Entry &entry) const;
    void discard(qint64 key);

    ServerStore &m_store;
    UserDefaults &m_settings;
    QWidget *m_canvas;
    QList<ServerStore::Favorite> m_favorites;
    QList<ServerStore::ServerGroup> m_groups;
    QHash<qint64, qsizetype> m_groupIndex;
    bool m_filtered = false;
    bool m_badges = false;
    std::vector<Entry> m_entries;
    QHash<qint64, Built> m_built;
    QSet<qint64> m_collapsed;
    int m_contentHeight = 0;
    int m_heightLimit = QWIDGETSIZE_MAX;
};

} // namespace vantry
