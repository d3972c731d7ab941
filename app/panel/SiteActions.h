#pragma once

#include "kit/ploi/Site.h"

#include <QPointer>
#include <QWidget>

class QMenu;
class QToolButton;

namespace vantry {

class ServerStore;

// The trailing part of a site row or favourite tile: the deploy button (a spinner while the site deploys) and the
// site's actions menu.
class SiteActions : public QWidget
{
    Q_OBJECT

public:
    SiteActions(ServerStore &store, const Site &site, QWidget *parent = nullptr);

    // The actions menu as it reads now; the caller owns it.
    QMenu *buildMenu(QWidget *parent = nullptr);

    void deploy();
    void deployFromMenu();
    void openRecentDeploys();
    void toggleFavorite();
    void openInPloi();
    void openSite();

private:
    void showMenu();

    ServerStore &m_store;
    Site m_site;
    QToolButton *m_menuButton = nullptr;
};

} // namespace vantry
