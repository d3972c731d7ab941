#pragma once

#include "kit/store/ServerStore.h"

#include <QWidget>

namespace vantry {

class SiteActions;

// A favourite site as a rounded tile: health dot, domain, server name with the deploy state, and the site's actions.
class FavoriteTile : public QWidget
{
    Q_OBJECT

public:
    FavoriteTile(ServerStore &store, const ServerStore::Favorite &favorite, QWidget *parent = nullptr);

    const ServerStore::Favorite &favorite() const { return m_favorite; }
    SiteActions *actions() const { return m_actions; }
    bool isHovered() const { return m_hovered; }
    qreal backgroundOpacity() const { return m_hovered ? 0.8 : 0.45; }

    // The server's name, " · ", then "deployed <when>" for an active site with a last deploy, else the status.
    static QString subtitle(const ServerStore::Favorite &favorite, const QDateTime &now);
    static int tileHeight();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    ServerStore::Favorite m_favorite;
    SiteActions *m_actions;
    bool m_hovered = false;
};

} // namespace vantry
