/*
 * Lists the Ploi accounts as rows that show a colour dot, the name, a status line and a menu to
 * edit or remove the account, followed by a create-token link and an Add button. Every ServerStore
 * change signal goes to scheduleRender, which merges a burst into one renderNow on the next pass
 * of the event loop; renderNow throws all rows away and builds them again. Editing and adding open
 * an AccountSheet, tracked in m_sheet. Removal goes through a confirmation and then an
 * asynchronous store call, whose failure is shown above the list until a later removal finishes.
 */
#include "app/shell/PloiAccountsSection.h"

#include "app/panel/ConfirmDestructiveAction.h"
#include "app/panel/PaletteIcon.h"
#include "app/panel/TextButton.h"
#include "app/panel/TextColor.h"
#include "app/shell/SettingsFonts.h"
#include "kit/Error.h"
#include "kit/ploi/PloiDashboard.h"
#include "kit/store/ServerStore.h"
#include "platform/PanelColors.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantry {

namespace {

QPixmap circle(const QColor &color, qreal devicePixelRatio)
{
    // The pixmap is sized in device pixels and tagged with the ratio, so the 10-unit circle stays
    // sharp: at ratio 2 it is 20×20 pixels.
    QPixmap pixmap(QSize(10, 10) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, 10, 10));
    return pixmap;
}

QString counted(qsizetype n, const QString &noun)
{
    // Pluralises by appending "s": 1 gives "1 server", 0 gives "0 sites".
    return QString::number(n) + u' ' + noun + (n == 1 ? QString() : u"s"_qs);
}

} // namespace

PloiAccountsSection::PloiAccountsSection(ServerStore &store, std::function<void(const QUrl &)> openURL, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_openURL(std::move(openURL))
{
    setObjectName(u"ploiAccountsSection"_qs);
    const PanelColors colors(palette());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    auto *header = new QLabel(tr("Ploi Accounts"), this);
    header->setObjectName(u"sectionHeader"_qs);
    QFont bold = font();
    bold.setBold(true);
    header->setFont(bold);
    layout->addWidget(header);

    auto *box = new QFrame(this);
    box->setObjectName(u"accountsBox"_qs);
    box->setFrameShape(QFrame::StyledPanel);
    auto *content = new QVBoxLayout(box);
    content->setSpacing(8);
    m_problem = new QLabel(box);
    m_problem->setObjectName(u"accountsProblem"_qs);
    m_problem->setWordWrap(true);
    m_problem->setTextFormat(Qt::PlainText);
    m_problem->setTextInteractionFlags(Qt::TextSelectableByMouse); // the path of a kept copy can be copied
    setTextColor(m_problem, colors.red());
    content->addWidget(m_problem);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(8);
    content->addLayout(m_rows);

    auto *addRow = new QHBoxLayout;
    auto *link = new QLabel(readableLink(PloiDashboard::apiKeys(), tr("Create a token in Ploi"), palette()), box);
    link->setObjectName(u"createTokenLink"_qs);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(link, &QLabel::linkActivated, this, [this] {
        if (m_openURL)
            m_openURL(PloiDashboard::apiKeys());
    });
    addRow->addWidget(link);
    addRow->addStretch();
    auto *add = new TextButton(tr("Add Account…"), box);
    add->setObjectName(u"addAccountButton"_qs);
    // Both this button and the menu's Edit action go through openSheet, which decides whether to
    // raise, replace or open a sheet.
    connect(add, &QPushButton::clicked, this, [this] { openSheet(AccountSheet::Mode::add()); });
    addRow->addWidget(add);
    content->addLayout(addRow);
    layout->addWidget(box);

    auto *footer = new QLabel(tr("Each account needs its own API token with the Read servers, Read sites, Deploy "
                                 "sites, Restart servers and Manage servers scopes. Tokens are stored only in your "
                                 "keyring."),
        this);
    footer->setObjectName(u"sectionFooter"_qs);
    footer->setWordWrap(true);
    footer->setFont(settingsFonts::caption(font()));
    setTextColor(footer, colors.secondary());
    layout->addWidget(footer);

    // All six signals lead to scheduleRender, so a refresh that changes several of them rebuilds
    // the rows once.
    for (auto signal : { &ServerStore::accountsChanged, &ServerStore::errorsChanged, &ServerStore::lastUpdatedChanged,
             &ServerStore::accountServersChanged, &ServerStore::serverAccountsChanged, &ServerStore::sitesChanged })
        connect(&store, signal, this, &PloiAccountsSection::scheduleRender);
    // The first render runs at once, so the rows exist when the constructor returns.
    renderNow();
}

PloiAccountsSection::StatusLine PloiAccountsSection::statusLine(const ServerStore &store, const PloiAccount &account)
{
    // An error stored for the account takes precedence, then "Loading…" until the first update.
    // Otherwise the line counts the account's servers and all their sites; two servers with 3 and
    // 0 sites give "2 servers · 3 sites".
    const auto error = store.errors().constFind(account.id);
    if (error != store.errors().constEnd())
        return { error.value(), StatusLine::Style::error };
    if (!store.lastUpdated())
        return { tr("Loading…"), StatusLine::Style::secondary };
    const QList<Server> servers = store.serversOfAccount(account.id);
    qsizetype sites = 0;
    for (const Server &server : servers)
        sites += store.sites().value(server.id).size();
    return { counted(servers.size(), u"server"_qs) + u" · "_qs + counted(sites, u"site"_qs),
        StatusLine::Style::secondary };
}

void PloiAccountsSection::scheduleRender()
{
    // The flag stays set until renderNow runs, so any number of signals in one pass queue a single
    // timer.
    if (m_renderPending)
        return;
    m_renderPending = true;
    QTimer::singleShot(0, this, &PloiAccountsSection::renderNow);
}

void PloiAccountsSection::renderNow()
{
    // Cleared first, so a signal emitted during the rebuild schedules another render.
    m_renderPending = false;
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *row = item->widget()) {
            // Hiding takes the old row off screen at once; deleteLater leaves the actual deletion
            // to the event loop, so a row whose widgets are still handling an event is not
            // destroyed under them.
            row->hide();
            row->deleteLater();
        }
        delete item;
    }
    for (const PloiAccount &account : m_store.accounts())
        m_rows->addWidget(makeRow(account));
    // A removal failure takes precedence over the store's unreadable-accounts message; the label
    // is hidden when neither has one.
    const std::optional<QString> problem = m_removalError ? m_removalError : m_store.unreadableAccounts();
    m_problem->setText(problem.value_or(QString()));
    m_problem->setVisible(problem.has_value());
}

QWidget *PloiAccountsSection::makeRow(const PloiAccount &account)
{
    const PanelColors colors(palette());
    auto *row = new QWidget(this);
    row->setObjectName(u"accountRow-"_qs + account.id);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto *dot = new QLabel(row);
    dot->setObjectName(u"accountColor"_qs);
    dot->setPixmap(circle(colors.account(rawValue(account.color)), devicePixelRatioF()));
    dot->setFixedSize(10, 10);
    layout->addWidget(dot, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto *name = new QLabel(account.name, row);
    name->setObjectName(u"accountName"_qs);
    name->setTextFormat(Qt::PlainText);
    texts->addWidget(name);
    const StatusLine status = statusLine(m_store, account);
    auto *line = new QLabel(status.text, row);
    line->setObjectName(u"accountStatus"_qs);
    line->setTextFormat(Qt::PlainText);
    line->setFont(settingsFonts::caption(font()));
    setTextColor(line, status.style == StatusLine::Style::error ? colors.red() : colors.secondary());
    texts->addWidget(line);
    layout->addLayout(texts);
    layout->addStretch();

    auto *menuButton = new QToolButton(row);
    menuButton->setObjectName(u"accountMenuButton"_qs);
    const QIcon icon = PaletteIcon::symbol(u"ellipsis.circle"_qs, menuButton);
    if (icon.isNull())
        menuButton->setText(u"…"_qs); // no icon theme at all: still something to click
    else
        menuButton->setIcon(icon);
    menuButton->setAutoRaise(true);
    menuButton->setFocusPolicy(Qt::TabFocus);
    menuButton->setToolTip(tr("Edit or remove ") + account.name);
    menuButton->setAccessibleName(tr("Edit or remove ") + account.name);
    // popup(), not a button menu's exec(): no nested event loop, and a menu that outlives a rebuilt row.
    connect(menuButton, &QToolButton::clicked, this, [this, account, menuButton] {
        // The menu opens at the button's bottom-left corner.
        showRowMenu(account, menuButton->mapToGlobal(QPoint(0, menuButton->height())));
    });
    layout->addWidget(menuButton, 0, Qt::AlignVCenter);
    return row;
}

QMenu *PloiAccountsSection::showRowMenu(const PloiAccount &account, const QPoint &position)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(u"accountMenu"_qs);
    // The menu deletes itself when it closes, so a caller must not keep the returned pointer past
    // that.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *edit = menu->addAction(tr("Edit…"));
    edit->setObjectName(u"editAction"_qs);
    connect(edit, &QAction::triggered, this, [this, account] { openSheet(AccountSheet::Mode::edit(account)); });
    menu->addSeparator();
    QAction *remove = menu->addAction(tr("Remove…"));
    remove->setObjectName(u"removeAction"_qs);
    connect(remove, &QAction::triggered, this, [this, account] { confirmRemoval(account); });
    menu->popup(position);
    return menu;
}

void PloiAccountsSection::openSheet(AccountSheet::Mode mode)
{
    // When the requested mode has the same identity as the open sheet, that sheet is raised.
    // Otherwise the open sheet is rejected and a new one replaces it; for example, Edit on another
    // account closes the first account's sheet.
    if (m_sheet) {
        if (m_sheet->mode().identity() == mode.identity()) {
            m_sheet->raise();
            return;
        }
        m_sheet->reject();
    }
    // Parented to the top-level window and window-modal, so it blocks only that window;
    // WA_DeleteOnClose frees it once it closes.
    auto *sheet = new AccountSheet(m_store, std::move(mode), m_openURL, window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    m_sheet = sheet;
    sheet->open();
}

void PloiAccountsSection::confirmRemoval(const PloiAccount &account)
{
    // Holds the account while the confirmation is open; the callback resets it whether or not the
    // user confirmed.
    m_removing = account;
    // The callback and the coroutine may run after the section or the store is gone, so both are
    // held as QPointer and checked before use.
    QPointer<PloiAccountsSection> self(this);
    QPointer<ServerStore> store(&m_store);
    const QString id = account.id;
    confirmDestructiveAction(window(), tr("Remove ") + account.name + u'?',
        tr("Vantry deletes the account's API token from your keyring and stops showing its "
           "servers. Nothing changes in Ploi."),
        tr("Remove"), [self, store, id](bool confirmed) {
            if (self)
                self->m_removing.reset();
            if (confirmed)
                removeAccount(self, store, id);
        });
}

QCoro::Task<void> PloiAccountsSection::removeAccount(QPointer<PloiAccountsSection> self, QPointer<ServerStore> store,
                                                      QString id)
{
    // The store is checked only here; after the co_await it is not used again.
    if (!store)
        co_return;
    std::optional<QString> failure;
    try {
        co_await store->removeAccount(id);
    } catch (const Error &error) {
        failure = error.userMessage(); // nothing changed: the row stays, with the reason above the list
    } catch (const std::exception &error) {
        // Any other exception's what() text is shown as it is, decoded as UTF-8.
        failure = QString::fromUtf8(error.what());
    }
    // If the section was destroyed while the removal ran, the outcome is dropped.
    if (!self)
        co_return;
    // A success stores nullopt, which clears an earlier failure. renderNow runs directly so that
    // the message, or its removal, shows at once.
    self->m_removalError = std::move(failure);
    self->renderNow();
}

} // namespace vantry
