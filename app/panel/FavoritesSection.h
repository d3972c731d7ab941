#pragma once

#include "kit/store/ServerStore.h"

#include <QWidget>

namespace vantry {

class Chevron;
class FavoriteTile;
class UserDefaults;

// The favourite sites at the top of the list, as tiles under a header that collapses them. The collapsed flag is
// a user setting; a search always shows the matching tiles without touching it.
class FavoritesSection : public QWidget
{
    Q_OBJECT

public:
    FavoritesSection(ServerStore &store, const QList<ServerStore::Favorite> &favorites, bool isFiltered,
                     UserDefaults &settings, QWidget *parent = nullptr);

    static QString collapsedKey();
    static bool isCollapsed(const UserDefaults &settings);
    // Collapsed only while no search is entered.
    bool isShownCollapsed() const { return m_collapsed && !m_filtered; }
    QList<FavoriteTile *> tiles() const { return m_tiles; }
    Chevron *chevron() const { return m_chevron; }

    void toggleCollapsedAnimated();

    // The height of a section of `count` tiles; the list places the section by it.
    static int heightFor(qsizetype count, bool shownCollapsed);

Q_SIGNALS:
    void collapsedChanged(bool collapsed);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    UserDefaults &m_settings;
    bool m_filtered;
    bool m_collapsed;
    Chevron *m_chevron = nullptr;
    QList<FavoriteTile *> m_tiles;
};

} // namespace vantry
