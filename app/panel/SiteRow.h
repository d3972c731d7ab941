#pragma once

#include "kit/ploi/Site.h"

#include "app/panel/HoverTracking.h"

#include <QWidget>

namespace vantry {

class ServerStore;
class SiteActions;

// One site under its server: health dot, domain with PHP and Quick Deploy marks, a status line and the actions.
class SiteRow : public HoverTracking<QWidget>
{
    Q_OBJECT

public:
    SiteRow(ServerStore &store, const Site &site, QWidget *parent = nullptr);

    const Site &site() const { return m_site; }
    SiteActions *actions() const { return m_actions; }

    // Status title, then "deployed <when>" or "no repository", joined by " · ".
    static QString subtitle(const Site &site, const QDateTime &now);
    // Every row has this height, so the list can place rows it has not built.
    static int rowHeight();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Site m_site;
    SiteActions *m_actions;
};

} // namespace vantry
