#pragma once

#include "kit/ploi/Site.h"

#include <QWidget>

namespace vantry {

class ServerStore;
class SiteActions;

// One site under its server: health dot, domain with PHP and Quick Deploy marks, a status line and the actions.
class SiteRow : public QWidget
{
    Q_OBJECT

public:
    SiteRow(ServerStore &store, const Site &site, QWidget *parent = nullptr);

    const Site &site() const { return m_site; }
    SiteActions *actions() const { return m_actions; }
    bool isHovered() const { return m_hovered; }

    // Status title, then "deployed <when>" or "no repository", joined by " · ".
    static QString subtitle(const Site &site, const QDateTime &now);
    // Every row has this height, so the list can place rows it has not built.
    static int rowHeight();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Site m_site;
    SiteActions *m_actions;
    bool m_hovered = false;
};

} // namespace vantry
