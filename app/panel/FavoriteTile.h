#pragma once

#include "kit/store/ServerStore.h"

#include "app/panel/HoverTracking.h"

#include <QWidget>

namespace vantry {

class SiteActions;

// A favourite site as a rounded tile: health dot, domain, server name with the deploy state, and the site's actions.
class FavoriteTile : public HoverTracking<QWidget>
{
    Q_OBJECT

public:
    FavoriteTile(ServerStore &store, const ServerStore::Favorite &favorite, QWidget *parent = nullptr);

    const ServerStore::Favorite &favorite() const { return m_favorite; }
    SiteActions *actions() const { return m_actions; }
    qreal backgroundOpacity() const { return isHovered() ? hoveredOpacity : 0.45; }

    // The server's name, " · ", then "deployed <when>" for an active site with a last deploy, else the status.
    static QString subtitle(const ServerStore::Favorite &favorite, const QDateTime &now);
    static int tileHeight();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr qreal hoveredOpacity = 0.8;

    ServerStore::Favorite m_favorite;
    SiteActions *m_actions;
};

} // namespace vantry
