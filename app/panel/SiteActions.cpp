/*
 * Provides the trailing controls for a site: either a spinner while the site is deploying, or a
 * deploy button when deploying is allowed, plus an actions button that opens a menu rebuilt on
 * every click. The menu starts with optional information lines for PHP and Quick Deploy, then
 * deploy actions, favourites and links. Each action is a slot that forwards to the store, the
 * recent-deploys window or the workspace.
 */
#include "app/panel/SiteActions.h"

#include "app/panel/DeploysWindow.h"
#include "app/panel/InformationMenu.h"
#include "app/panel/Spinner.h"
#include "kit/ploi/PloiDashboard.h"
#include "kit/store/ServerStore.h"
#include "platform/PanelColors.h"
#include "platform/SymbolIcon.h"
#include "platform/Workspace.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace vantry {

namespace {

// Linear search over the store's servers; none when the site's server is no longer listed.
std::optional<Server> listedServer(const ServerStore &store, qint64 serverID)
{
    for (const Server &server : store.servers())
        if (server.id == serverID)
            return server;
    return std::nullopt;
}

// Strict parsing; a domain that yields an invalid URL or an empty host gives none, and the "Open"
// item is then left out.
std::optional<QUrl> siteURL(const QString &domain)
{
    const QUrl url(u"https://"_qs + domain, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

QToolButton *symbolButton(const QString &symbol, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    // The icon colour comes from the parent's palette, so the parent must be non-null.
    button->setIcon(SymbolIcon::tinted(symbol, 16, PanelColors(parent->palette()).secondary()));
    button->setIconSize(QSize(16, 16));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

SiteActions::SiteActions(ServerStore &store, const Site &site, QWidget *parent)
    : QWidget(parent), m_store(store), m_site(site)
{
    setObjectName(u"siteActions"_qs);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    // The store's own pending deploy or the site's reported status both count as deploying; in
    // that case there is no deploy button.
    if (store.isDeploying(site) || site.status.kind() == SiteStatus::deploying) {
        auto *spinner = new Spinner(Spinner::Size::small, this);
        spinner->setObjectName(u"deploySpinner"_qs);
        row->addWidget(spinner);
    } else if (site.canDeploy()) {
        QToolButton *button = symbolButton(u"arrow.up.circle"_qs, u"deployButton"_qs, this);
        button->setToolTip(u"Deploy "_qs + site.domain);
        connect(button, &QToolButton::clicked, this, &SiteActions::deploy);
        row->addWidget(button);
    }

    m_menuButton = symbolButton(u"ellipsis.circle"_qs, u"siteActionsButton"_qs, this);
    m_menuButton->setToolTip(u"Actions"_qs);
    connect(m_menuButton, &QToolButton::clicked, this, &SiteActions::showMenu);
    row->addWidget(m_menuButton);
}

QMenu *SiteActions::buildMenu(QWidget *parent)
{
    auto *menu = new InformationMenu(parent);
    menu->setObjectName(u"siteActionsMenu"_qs);
    bool informational = false;
    // Uses the server's full PHP version when the server is listed, else the site's short version
    // as stored.
    if (m_site.phpVersion) {
        const std::optional<Server> server = listedServer(m_store, m_site.serverID);
        const QString full = server ? server->fullPHPVersion(*m_site.phpVersion) : *m_site.phpVersion;
        menu->addInformation(u"chevron.left.forwardslash.chevron.right"_qs, u"PHP "_qs + full);
        informational = true;
    }
    if (m_site.quickDeploy) {
        menu->addInformation(u"bolt.fill"_qs, u"Quick Deploy on"_qs);
        informational = true;
    }
    // A separator only follows the information block when there is at least one line in it.
    if (informational)
        menu->addSeparator();

    QAction *deployItem = menu->addAction(u"Deploy"_qs, this, &SiteActions::deployFromMenu);
    // Disabled, not hidden, while a deploy is pending or the site cannot deploy.
    deployItem->setEnabled(m_site.canDeploy() && !m_store.isDeploying(m_site));
    if (m_site.hasRepository)
        menu->addAction(u"Recent Deploys\u2026"_qs, this, &SiteActions::openRecentDeploys);
    menu->addSeparator();
    // The label reflects the favourite state at build time; toggleFavorite flips whichever state
    // the store holds.
    menu->addAction(m_store.isFavorite(m_site) ? u"Remove from Favorites"_qs : u"Add to Favorites"_qs, this,
                    &SiteActions::toggleFavorite);
    menu->addSeparator();
    menu->addAction(u"Open in Ploi"_qs, this, &SiteActions::openInPloi);
    if (siteURL(m_site.domain))
        menu->addAction(u"Open "_qs + m_site.domain, this, &SiteActions::openSite);
    return menu;
}

void SiteActions::showMenu()
{
    QMenu *menu = buildMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height())));
}

void SiteActions::deploy()
{
    // Fire and forget: the store reports the result as a notice and holds the pending key meanwhile.
    auto job = m_store.deploy(m_site);
    Q_UNUSED(job);
}

void SiteActions::deployFromMenu()
{
    deploy();
}

void SiteActions::openRecentDeploys()
{
    const std::optional<Server> server = listedServer(m_store, m_site.serverID);
    // Passes the server's name only when the server is still listed.
    DeploysWindow::open(m_site, server ? std::optional<QString>(server->name) : std::nullopt, std::nullopt,
                        m_store);
}

void SiteActions::toggleFavorite()
{
    m_store.toggleFavorite(m_site);
}

void SiteActions::openInPloi()
{
    Workspace::openURL(PloiDashboard::site(m_site.serverID, m_site.id));
}

void SiteActions::openSite()
{
    // Checks the domain again, since the menu can be built from a site whose domain does not
    // parse.
    if (const std::optional<QUrl> url = siteURL(m_site.domain))
        Workspace::openURL(*url);
}

} // namespace vantry
