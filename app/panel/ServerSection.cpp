/*
 * Builds one server's block in the panel: a fixed-height header with expand button, health dot,
 * name, optional account badge, address and status, an optional busy spinner and an actions
 * button, followed by a list of site rows or a "No sites" line. The section's height is always set
 * from the static headerHeight and heightFor, so a list can compute section positions without
 * building widgets. Whether sites show depends on the expanded flag or the filtered flag; both
 * flow through applyExpansion. The actions menu is rebuilt on each click, and its destructive
 * items go through confirmations that capture the store and a copy of the server rather than the
 * section.
 */
#include "app/panel/ServerSection.h"

#include "app/panel/AccountBadge.h"
#include "app/panel/Chevron.h"
#include "app/panel/ConfirmDestructiveAction.h"
#include "app/panel/ElidedLabel.h"
#include "app/panel/LineBox.h"
#include "app/panel/MenuFont.h"
#include "app/panel/PlainButton.h"
#include "app/panel/SiteRow.h"
#include "app/panel/Spinner.h"
#include "app/panel/StatusDot.h"
#include "app/panel/TerminalLauncher.h"
#include "app/panel/TextColor.h"
#include "kit/ploi/PloiDashboard.h"
#include "kit/ploi/SSHTarget.h"
#include "kit/store/ServerStore.h"
#include "platform/ClockTime.h"
#include "platform/PanelColors.h"
#include "platform/Pasteboard.h"
#include "platform/SymbolIcon.h"
#include "platform/Workspace.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantry {

namespace {

// Used both as the header's top and bottom margins and twice in headerHeight, so the layout and
// the computed height stay in step.
constexpr int headerPaddingV = 7;

// Active and unreachable get their own tooltip wording; every other status kind falls back to its
// title.
QString dotHelp(const ServerStatus &status)
{
    switch (status.kind()) {
    case ServerStatus::active: return u"Ploi reaches this server"_qs;
    case ServerStatus::unreachable: return u"Ploi cannot reach this server"_qs;
    default: return status.title();
    }
}

// The user is always "ploi"; a server without an address yields an empty host, but buildMenu only
// calls this when ipAddress is set.
SSHTarget sshTargetOf(const Server &server)
{
    return SSHTarget { .user = u"ploi"_qs, .host = server.ipAddress.value_or(QString()), .port = server.sshPort };
}

// One caption line plus 6, the same 6 the "No sites" label uses as its bottom margin, so the text
// is not clipped.
int noSitesHeight()
{
    static const int height = LineBox::of(MenuFont::caption()).height() + 6;
    return height;
}

void openSSHSession(const SSHTarget &target)
{
    // An empty result means the terminal was started; any text is the reason, shown in the alert
    // below.
    const std::optional<QString> failure = TerminalLauncher().openSSHSession(target);
    if (!failure)
        return;
    // Parentless, like the confirmations: the panel may hide while the alert is up.
    auto *alert = new QMessageBox(
        QMessageBox::Warning, u"Open SSH Session"_qs, u"Could not open an SSH session"_qs, QMessageBox::Ok);
    alert->setObjectName(u"sshSessionAlert"_qs);
    // Deletes itself once dismissed; open() does not block, so the menu action that led here
    // returns at once.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setInformativeText(*failure);
    alert->setWindowModality(Qt::ApplicationModal);
    alert->open();
}

} // namespace

ServerSection::ServerSection(ServerStore &store, const Server &server, const QList<Site> &sites, bool isFiltered,
    const std::optional<PloiAccount> &account, bool isExpanded, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_server(server)
    , m_filtered(isFiltered)
    , m_expanded(isExpanded)
{
    setObjectName(u"serverSection"_qs);
    const PanelColors colors(palette());
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto *header = new QWidget(this);
    header->setObjectName(u"serverHeader"_qs);
    // The header's real height must equal headerHeight(), since heightFor builds on it.
    header->setFixedHeight(headerHeight());
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, headerPaddingV, 12, headerPaddingV);
    headerRow->setSpacing(8);

    auto *expand = new PlainButton(header);
    expand->setObjectName(u"expandButton"_qs);
    auto *label = new QHBoxLayout(expand);
    label->setContentsMargins(0, 0, 0, 0);
    label->setSpacing(8);
    // Starts turned when sites are shown, including when a search forces them open.
    m_chevron = new Chevron(showsSites(), colors.secondary(), expand);
    label->addWidget(m_chevron);
    auto *dot = new StatusDot(server.status.health(), 9, expand);
    dot->setToolTip(dotHelp(server.status));
    label->addWidget(dot);

    auto *titleBlock = new QVBoxLayout;
    titleBlock->setSpacing(1);
    auto *nameLine = new QHBoxLayout;
    nameLine->setSpacing(6);
    auto *name = new ElidedLabel(server.name, Qt::ElideRight, expand);
    name->setObjectName(u"serverName"_qs);
    name->setFont(MenuFont::system(14, QFont::DemiBold));
    nameLine->addWidget(name);
    if (account)
        nameLine->addWidget(new AccountBadge(*account, expand));
    nameLine->addStretch(1);
    titleBlock->addLayout(nameLine);

    auto *subtitle = new QHBoxLayout;
    subtitle->setSpacing(0);
    if (server.ipAddress) {
        auto *address = new QLabel(*server.ipAddress + u" \u00B7 "_qs, expand);
        address->setObjectName(u"serverAddress"_qs);
        address->setFont(MenuFont::caption());
        setTextColor(address, colors.secondary());
        subtitle->addWidget(address);
    }
    auto *status = new ElidedLabel(statusText(), Qt::ElideRight, expand);
    status->setObjectName(u"serverStatus"_qs);
    status->setFont(MenuFont::caption());
    // Only an unreachable server gets red status text; every other kind uses the secondary colour.
    status->setColor(server.status.kind() == ServerStatus::unreachable ? colors.red() : colors.secondary());
    subtitle->addWidget(status, 1);
    titleBlock->addLayout(subtitle);
    label->addLayout(titleBlock, 1);
    // The whole left part of the header, from chevron to status, is one button that toggles
    // expansion.
    connect(expand, &QAbstractButton::clicked, this, &ServerSection::toggleExpandedAnimated);
    headerRow->addWidget(expand, 1);

    // Busy state is read once here; nothing in this class adds or removes the spinner later, so a
    // new state needs a rebuilt section.
    if (store.isBusy(server)) {
        auto *spinner = new Spinner(Spinner::Size::small, header);
        spinner->setObjectName(u"serverSpinner"_qs);
        headerRow->addWidget(spinner);
    }
    auto *menuButton = new QToolButton(header);
    menuButton->setObjectName(u"serverActionsButton"_qs);
    menuButton->setAutoRaise(true);
    menuButton->setFocusPolicy(Qt::NoFocus);
    menuButton->setIcon(SymbolIcon::tinted(u"ellipsis.circle"_qs, 16, colors.secondary()));
    menuButton->setToolTip(u"Actions"_qs);
    connect(menuButton, &QToolButton::clicked, this, &ServerSection::showMenu);
    m_menuButton = menuButton;
    headerRow->addWidget(menuButton);
    stack->addWidget(header);

    m_siteList = new QWidget(this);
    auto *rows = new QVBoxLayout(m_siteList);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // With no sites the label stands in for rows, and heightFor then counts noSitesHeight instead
    // of row heights.
    if (sites.isEmpty()) {
        auto *none = new QLabel(u"No sites"_qs, m_siteList);
        none->setObjectName(u"noSites"_qs);
        none->setFont(MenuFont::caption());
        setTextColor(none, colors.secondary());
        none->setContentsMargins(48, 0, 0, 6);
        none->setFixedHeight(noSitesHeight());
        rows->addWidget(none);
    }
    for (const Site &site : sites) {
        auto *row = new SiteRow(store, site, m_siteList);
        rows->addWidget(row);
        m_rows.append(row);
    }
    stack->addWidget(m_siteList);
    m_siteList->setVisible(showsSites());
    // A fixed height, not a layout-driven one, so it matches what heightFor reports for the same
    // site count.
    setFixedHeight(heightFor(sites.size(), showsSites()));
}

int ServerSection::headerHeight()
{
    // Asked for every section at each keystroke; the fonts do not change during a run.
    static const int height = qMax(LineBox::of(MenuFont::system(14, QFont::DemiBold)).height() + 1
                                      + LineBox::of(MenuFont::caption()).height(),
                                  24)
        + 2 * headerPaddingV;
    return height;
}

// Example: if headerHeight is 45 and a row is 42, three shown sites give 45 + 126 = 171, zero
// sites give 45 plus noSitesHeight, and a closed section gives 45 whatever the count.
int ServerSection::heightFor(qsizetype siteCount, bool showsSites)
{
    if (!showsSites)
        return headerHeight();
    return headerHeight() + (siteCount == 0 ? noSitesHeight() : int(siteCount) * SiteRow::rowHeight());
}

// Flips the flag even while filtered; then showsSites stays true and nothing visible changes, but
// the new flag is still emitted for the caller to remember.
void ServerSection::toggleExpandedAnimated()
{
    m_expanded = !m_expanded;
    applyExpansion();
    Q_EMIT expandedChanged(m_server.id, m_expanded);
}

void ServerSection::setFiltered(bool filtered)
{
    // Skips the relayout when a search does not change the filtered state.
    if (filtered == m_filtered)
        return;
    m_filtered = filtered;
    applyExpansion();
}

void ServerSection::applyExpansion()
{
    m_chevron->setTurned(showsSites());
    m_siteList->setVisible(showsSites());
    const qsizetype count = m_rows.isEmpty() ? 0 : m_rows.size();
    setFixedHeight(heightFor(count, showsSites()));
}

QString ServerSection::statusText() const
{
    // The store's unreachable time takes precedence over the server's own status title.
    if (const std::optional<QDateTime> since = m_store.unreachableSince(m_server))
        return u"Unreachable since "_qs + ClockTime::format(*since);
    return m_server.status.title();
}

QMenu *ServerSection::buildMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(u"serverActionsMenu"_qs);
    // The lambdas capture copies of the ID, target and address, not this, and use the menu as
    // context, so they disconnect when the menu is deleted.
    const qint64 serverID = m_server.id;
    menu->addAction(u"Open in Ploi"_qs, menu, [serverID] { Workspace::openURL(PloiDashboard::server(serverID)); });
    if (m_server.ipAddress) {
        const SSHTarget target = sshTargetOf(m_server);
        const QString address = *m_server.ipAddress;
        menu->addAction(u"Open SSH Session"_qs, menu, [target] { openSSHSession(target); });
        menu->addAction(u"Copy SSH Command"_qs, menu, [target] { Pasteboard::setString(target.command()); });
        menu->addAction(u"Copy IP Address"_qs, menu, [address] { Pasteboard::setString(address); });
    }
    menu->addSeparator();
    // Busy is sampled when the menu is built; the menu shows the state at the moment it opens.
    const bool busy = m_store.isBusy(m_server);
    for (int i = 0; i < m_server.services.size(); ++i) {
        // Captures the service's index; confirmService looks the service up again from m_server.
        QAction *item = menu->addAction(m_server.services[i].actionTitle(), this, [this, i] { confirmService(i); });
        item->setEnabled(!busy);
    }
    QAction *reboot = menu->addAction(u"Restart Server\u2026"_qs, this, &ServerSection::confirmReboot);
    reboot->setEnabled(!busy);
    return menu;
}

void ServerSection::showMenu()
{
    QMenu *menu = buildMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Pops up just below the button's lower left corner.
    menu->popup(m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height())));
}

void ServerSection::confirmService(int index)
{
    // An index outside the list falls back to nginx.
    const ServerService service = m_server.services.value(index, ServerService::nginx);
    // PostgreSQL services are reloaded; every other service kind is restarted.
    const QString verb = service.kind() == ServerService::postgresql ? u"Reload"_qs : u"Restart"_qs;
    const QString title = verb + u' ' + service.title() + u" on "_qs + m_server.name + u'?';
    // The alert outlives this section when the list rebuilds meanwhile: hold the store, not the section.
    QPointer<ServerStore> store(&m_store);
    // A copy, so the callback does not read from the section after it is gone.
    const Server server = m_server;
    confirmDestructiveAction(this, title, service.restartWarning(), verb, [store, service, server](bool confirmed) {
        // A null pointer means the store was destroyed while the confirmation was open, and the
        // callback does nothing.
        if (!confirmed || !store)
            return;
        // The job is not awaited; the store handles the outcome.
        auto job = store->restartService(service, server);
        Q_UNUSED(job);
    });
}

void ServerSection::confirmReboot()
{
    // Same pattern as confirmService: a guarded store pointer and a server copy, so the callback
    // works even after the section is rebuilt.
    QPointer<ServerStore> store(&m_store);
    const Server server = m_server;
    confirmDestructiveAction(this, u"Restart "_qs + m_server.name + u'?',
        u"Ploi reboots the server. Sites on it are unavailable until it is back up."_qs, u"Restart"_qs,
        [store, server](bool confirmed) {
            if (!confirmed || !store)
                return;
            auto job = store->rebootServer(server);
            Q_UNUSED(job);
        });
}

} // namespace vantry
