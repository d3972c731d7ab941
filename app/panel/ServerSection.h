#pragma once

#include "kit/ploi/Server.h"
#include "kit/ploi/Site.h"
#include "kit/store/PloiAccount.h"

#include <QList>
#include <QWidget>

#include <optional>

class QMenu;

namespace vantry {

class Chevron;
class ServerStore;
class SiteRow;

// One server in the panel's list: a header with health dot, name, address and status, a pending spinner and the
// actions menu, and below it the server's site rows while open.
class ServerSection : public QWidget
{
    Q_OBJECT

public:
    ServerSection(ServerStore &store, const Server &server, const QList<Site> &sites, bool isFiltered,
                  const std::optional<PloiAccount> &account, bool isExpanded = true, QWidget *parent = nullptr);

    const Server &server() const { return m_server; }
    bool isExpanded() const { return m_expanded; }
    bool showsSites() const { return m_expanded || m_filtered; }
    QList<SiteRow *> siteRows() const { return m_rows; }
    Chevron *chevron() const { return m_chevron; }

    void toggleExpandedAnimated();
    // A search shows every section's sites whatever its expanded flag says.
    void setFiltered(bool filtered);
    // "Unreachable since <time>" when the store knows since when, else the status's title.
    QString statusText() const;
    // The actions menu as it reads now; the caller owns it.
    QMenu *buildMenu(QWidget *parent = nullptr);

    static int headerHeight();
    // The height of a section with this many sites, open or closed; the list places sections by it.
    static int heightFor(qsizetype siteCount, bool showsSites);

Q_SIGNALS:
    void expandedChanged(qint64 serverID, bool expanded);

private:
    void showMenu();
    void confirmService(int index);
    void confirmReboot();
    void applyExpansion();

    ServerStore &m_store;
    Server m_server;
    bool m_filtered;
    bool m_expanded;
    Chevron *m_chevron = nullptr;
    QWidget *m_siteList = nullptr;
    QList<SiteRow *> m_rows;
    QWidget *m_menuButton = nullptr;
};

} // namespace vantry
