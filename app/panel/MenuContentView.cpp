#include "app/panel/MenuContentView.h"

#include "app/panel/AccountChips.h"
#include "app/panel/BannerList.h"
#include "app/panel/EmptyStateView.h"
#include "app/panel/MenuFont.h"
#include "app/panel/NoticeView.h"
#include "app/panel/PanelFooter.h"
#include "app/panel/PanelList.h"
#include "app/panel/RelativeText.h"
#include "app/panel/RelativeTimes.h"
#include "app/panel/SearchRow.h"
#include "app/panel/Spinner.h"
#include "app/panel/TextColor.h"
#include "kit/ploi/PloiDashboard.h"
#include "platform/BundleInfo.h"
#include "platform/PanelColors.h"
#include "platform/RelativeDate.h"
#include "platform/SymbolIcon.h"
#include "platform/Workspace.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vantry {

namespace {

// What the shown widgets of a vertical stack ask for at this width, leaving out `skipped`. Asked of the widgets
// themselves: the stack's own record of them is renewed only a few event-loop turns after they change.
int partsHeight(const QLayout *stack, int width, std::initializer_list<const QWidget *> skipped = {})
{
    int height = stack->contentsMargins().top() + stack->contentsMargins().bottom();
    for (int i = 0; i < stack->count(); ++i) {
        const QWidget *part = stack->itemAt(i)->widget();
        if (!part || part->isHidden() || std::find(skipped.begin(), skipped.end(), part) != skipped.end())
            continue;
        const int hint = part->hasHeightForWidth() ? part->heightForWidth(width) : part->sizeHint().height();
        height += std::clamp(hint, part->minimumHeight(), part->maximumHeight());
    }
    return height;
}

QLabel *secondaryLabel(const QString &text, const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    setTextColor(label, PanelColors(label->palette()).secondary());
    return label;
}

} // namespace

MenuContentView::MenuContentView(ServerStore &store, UserDefaults &settings, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_settings(settings)
    , m_noticeWait(NoticeView::defaultWait)
{
    setObjectName(u"menuContentView"_qs);
    SymbolIcon::ensureTheme();
    SymbolIcon::setStandardIconProvider(
        [](int pixmap) { return QApplication::style()->standardIcon(QStyle::StandardPixmap(pixmap)); });
    setFont(MenuFont::body());
    setFixedWidth(panelWidth());
    m_relativeTimes = new RelativeTimes(this, store.clock());

    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);
    m_root->addWidget(buildHeader());
    m_root->addWidget(divider());

    // Search row and chips stay in place; the banners and the main content below them scroll together.
    m_listHead = new QWidget(this);
    m_listHead->setObjectName(u"listHead"_qs);
    auto *listHead = new QVBoxLayout(m_listHead);
    listHead->setContentsMargins(0, 0, 0, 0);
    listHead->setSpacing(0);
    m_searchRow = new SearchRow(m_listHead);
    connect(m_searchRow, &SearchRow::queryChanged, this, [this](const QString &query) {
        m_query = query;
        scheduleRender();
    });
    listHead->addWidget(m_searchRow);
    m_chipsHolder = new QWidget(m_listHead);
    auto *chipsStack = new QVBoxLayout(m_chipsHolder);
    chipsStack->setContentsMargins(0, 0, 0, 0);
    listHead->addWidget(m_chipsHolder);
    listHead->addWidget(divider());
    m_root->addWidget(m_listHead);

    m_column = new QScrollArea(this);
    m_column->setObjectName(u"panelColumn"_qs);
    m_column->setFrameShape(QFrame::NoFrame);
    m_column->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_column->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The keyboard stays in the search field: a click on a row, a chevron or a row's button (none of which takes
    // the focus) would otherwise hand it up to the scroll area, which shows no focus and takes no text. Page Up and
    // Page Down scroll it from the field instead.
    m_column->setFocusPolicy(Qt::NoFocus);
    m_column->setWidgetResizable(true);
    m_column->viewport()->setAutoFillBackground(false);
    auto *column = new QWidget;
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    m_banners = new BannerList(store, column);
    stack->addWidget(m_banners);
    m_content = new QWidget(column);
    auto *content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    m_list = new PanelList(store, settings, *m_column, m_content);
    content->addWidget(m_list);
    m_noMatchBox = new QWidget(m_content);
    auto *noMatchPadding = new QVBoxLayout(m_noMatchBox);
    noMatchPadding->setContentsMargins(24, 24, 24, 24);
    m_noMatch = secondaryLabel(QString(), MenuFont::small(), m_noMatchBox);
    m_noMatch->setObjectName(u"noMatchText"_qs);
    m_noMatch->setWordWrap(true);
    m_noMatch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    noMatchPadding->addWidget(m_noMatch);
    content->addWidget(m_noMatchBox);
    stack->addWidget(m_content);
    stack->addStretch(1);
    m_column->setWidget(column);
    column->setAutoFillBackground(false);
    column->installEventFilter(this);
    // The list keeps the scroll bar's width free whether or not the bar shows: its rows and their buttons never move
    // sideways when the panel starts or stops scrolling.
    m_list->setFixedWidth(panelWidth() - m_column->verticalScrollBar()->sizeHint().width());
    m_root->addWidget(m_column);

    m_noticeSlot = new QWidget(this);
    auto *noticeStack = new QVBoxLayout(m_noticeSlot);
    noticeStack->setContentsMargins(0, 0, 0, 0);
    m_root->addWidget(m_noticeSlot);
    m_root->addWidget(divider());
    m_root->addWidget(
        new PanelFooter([this] { openDashboard(); }, [this] { openSettings(); }, [this] { quit(); }, this));

    auto *settingsShortcut = new QShortcut(PanelFooter::settingsShortcut(), this);
    settingsShortcut->setContext(Qt::WindowShortcut);
    connect(settingsShortcut, &QShortcut::activated, this, &MenuContentView::openSettings);
    auto *quitShortcut = new QShortcut(PanelFooter::quitShortcut(), this);
    quitShortcut->setContext(Qt::WindowShortcut);
    connect(quitShortcut, &QShortcut::activated, this, &MenuContentView::quit);
    connect(m_list, &PanelList::contentHeightChanged, this, &MenuContentView::fitHeight);

    const auto changes = { &ServerStore::accountsChanged, &ServerStore::serversChanged, &ServerStore::sitesChanged,
        &ServerStore::lastUpdatedChanged, &ServerStore::errorsChanged, &ServerStore::isRefreshingChanged,
        &ServerStore::noticeChanged, &ServerStore::pendingChanged, &ServerStore::deployFailuresChanged,
        &ServerStore::favoriteSiteIDsChanged, &ServerStore::serverWatchesChanged, &ServerStore::serverAccountsChanged };
    for (const auto signal : changes)
        connect(&store, signal, this, &MenuContentView::storeChanged);
    render();
}

int MenuContentView::panelWidth()
{
    return MenuFont::grown(380);
}

QWidget *MenuContentView::buildHeader()
{
    auto *header = new QWidget(this);
    header->setObjectName(u"header"_qs);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(12, 11, 12, 11);
    auto *title = new QLabel(BundleInfo::value(u"CFBundleDisplayName"_qs).value_or(u"Vantry"_qs), header);
    title->setObjectName(u"title"_qs);
    title->setFont(MenuFont::bodyBold());
    row->addWidget(title);
    row->addStretch(1);
    m_updated = secondaryLabel(QString(), MenuFont::caption(), header);
    m_updated->setObjectName(u"updatedText"_qs);
    RelativeText::attach(m_updated, m_relativeTimes->now(), [this](const QDateTime &now) {
        const std::optional<QDateTime> &updated = m_store.lastUpdated();
        return updated ? u"Updated "_qs + RelativeDate::format(*updated, now) : QString();
    });
    row->addWidget(m_updated);
    m_refreshButton = new QToolButton(header);
    m_refreshButton->setObjectName(u"refreshButton"_qs);
    m_refreshButton->setAutoRaise(true);
    m_refreshButton->setFocusPolicy(Qt::NoFocus);
    m_refreshButton->setIcon(SymbolIcon::tinted(u"arrow.clockwise"_qs, 16, PanelColors(palette()).secondary()));
    m_refreshButton->setIconSize(QSize(16, 16));
    m_refreshButton->setToolTip(u"Refresh"_qs);
    connect(m_refreshButton, &QToolButton::clicked, this, &MenuContentView::refresh);
    row->addWidget(m_refreshButton);
    m_refreshSpinner = new Spinner(Spinner::Size::small, header);
    m_refreshSpinner->setObjectName(u"refreshSpinner"_qs);
    m_refreshSpinner->setToolTip(u"Refresh"_qs);
    row->addWidget(m_refreshSpinner);
    return header;
}

QWidget *MenuContentView::divider()
{
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::NoFrame);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, PanelColors(p).separator());
    line->setPalette(p);
    return line;
}

std::optional<QString> MenuContentView::effectiveAccountFilter() const
{
    if (!m_accountFilter)
        return std::nullopt;
    for (const PloiAccount &account : m_store.activeAccounts())
        if (account.id == *m_accountFilter)
            return m_accountFilter;
    return std::nullopt;
}

void MenuContentView::refresh()
{
    // Runs to its end even when the panel closes; its effects come back through the store.
    auto job = m_store.refresh();
    Q_UNUSED(job);
}

void MenuContentView::clearQuery()
{
    m_searchRow->clearQuery();
}

void MenuContentView::focusSearchField()
{
    m_searchRow->focusSearchField();
}

void MenuContentView::dismissNotice()
{
    m_store.dismissNotice();
}

void MenuContentView::openDashboard()
{
    Workspace::openURL(PloiDashboard::home());
}

void MenuContentView::openSettings()
{
    if (QWidget *key = QApplication::activeWindow())
        key->close();
    Q_EMIT settingsRequested();
}

void MenuContentView::quit()
{
    Q_EMIT quitRequested();
}

void MenuContentView::setAccountFilter(const std::optional<QString> &accountID)
{
    m_accountFilter = accountID;
    scheduleRender();
}

void MenuContentView::storeChanged()
{
    m_storeChanged = true;
    scheduleRender();
}

void MenuContentView::scheduleRender()
{
    if (m_renderPending)
        return;
    m_renderPending = true;
    QMetaObject::invokeMethod(this, &MenuContentView::render, Qt::QueuedConnection);
}

void MenuContentView::renderNow()
{
    if (m_renderPending)
        render();
}

void MenuContentView::render()
{
    m_renderPending = false;
    // A keystroke changes only the main content; the rest follows the store.
    if (m_storeChanged) {
        m_storeChanged = false;
        renderHeader();
        m_banners->render();
        renderNotice();
        // Rows that did not change are kept, and so are their words: "deployed 18 minutes ago" must move on.
        m_relativeTimes->update();
    }
    renderContent();
    // Size hints of the rebuilt parts are cached until the layout is told to forget them.
    layout()->invalidate();
    fitHeight();
}

void MenuContentView::renderHeader()
{
    m_updated->setVisible(m_store.lastUpdated().has_value());
    const bool refreshing = m_store.isRefreshing();
    m_refreshButton->setVisible(!refreshing);
    m_refreshSpinner->setVisible(refreshing);
    m_refreshButton->setEnabled(m_store.hasAccounts() && !refreshing);
}

void MenuContentView::renderContent()
{
    const bool hasAccounts = m_store.hasAccounts();
    const bool hasServers = !m_store.servers().isEmpty();
    const qsizetype accountCount = m_store.activeAccounts().size();
    QString emptyKey;
    if (!hasAccounts) {
        m_state = ContentState::noAccount;
        emptyKey = u"key"_qs;
    } else if (!hasServers) {
        const bool firstLoad = !m_store.lastUpdated() && m_store.errors().isEmpty();
        m_state = firstLoad ? ContentState::firstLoad : ContentState::noServers;
        emptyKey = firstLoad ? u"spinner"_qs : (accountCount < 2 ? u"none-one"_qs : u"none-many"_qs);
    }

    if (emptyKey != m_emptyStateKey) {
        if (m_emptyState) {
            m_emptyState->hide();
            m_emptyState->deleteLater();
            m_emptyState = nullptr;
        }
        m_emptyStateKey = emptyKey;
        if (emptyKey == u"key") {
            m_emptyState = new EmptyStateView(
                u"key"_qs, u"Connect your Ploi account"_qs,
                u"Add a Ploi API token with the Read servers, Read sites, Deploy sites, Restart servers and Manage "
                "servers scopes."_qs,
                u"Add Ploi Account\u2026"_qs, [this] { openSettings(); }, m_content);
        } else if (emptyKey == u"spinner") {
            m_emptyState = new QWidget(m_content);
            auto *padded = new QVBoxLayout(m_emptyState);
            padded->setContentsMargins(32, 32, 32, 32);
            padded->addWidget(new Spinner(Spinner::Size::regular, m_emptyState), 0, Qt::AlignCenter);
            m_emptyState->setObjectName(u"firstLoadSpinner"_qs);
        } else if (!emptyKey.isEmpty()) {
            m_emptyState = new EmptyStateView(u"server.rack"_qs, u"No servers"_qs,
                accountCount < 2 ? u"This Ploi account has no servers yet."_qs
                                 : u"Your Ploi accounts have no servers yet."_qs,
                std::nullopt, {}, m_content);
        }
        if (m_emptyState)
            m_content->layout()->addWidget(m_emptyState);
    }

    const bool showList = hasAccounts && hasServers;
    const bool searchWasHidden = m_listHead->isHidden();
    m_listHead->setVisible(showList);
    if (!showList) {
        m_list->hide();
        m_noMatchBox->hide();
        return;
    }
    if (searchWasHidden)
        focusSearchField();

    const QList<PloiAccount> accounts = m_store.activeAccounts();
    const std::optional<QString> filter = effectiveAccountFilter();
    QString chipsKey;
    if (accounts.size() >= 2) {
        for (const PloiAccount &account : accounts)
            chipsKey += account.id + u'|' + account.name + u'|' + rawValue(account.color) + u'\n';
        chipsKey += m_accountFilter.value_or(QString());
    }
    if (chipsKey != m_chipsKey) {
        m_chipsKey = chipsKey;
        if (m_chips) {
            m_chips->hide();
            m_chips->deleteLater();
            m_chips = nullptr;
        }
        if (!chipsKey.isEmpty()) {
            m_chips = new AccountChips(
                accounts, m_accountFilter, [this](std::optional<QString> id) { setAccountFilter(id); }, m_chipsHolder);
            m_chipsHolder->layout()->addWidget(m_chips);
        }
        // Qt passes a layout's new size up only once its widget shows: a hidden panel (a window waiting for its
        // first listing) would leave the chips out of its height until then.
        m_chipsHolder->updateGeometry();
    }

    const QList<ServerStore::ServerGroup> groups = m_store.groups(m_query, filter);
    const QList<ServerStore::Favorite> favorites = m_store.favorites(m_query, filter);
    const bool filtered = !m_query.isEmpty();
    m_list->setContent(groups.isEmpty() ? QList<ServerStore::Favorite>() : favorites, groups, filtered,
        accounts.size() >= 2 && !filter);
    m_list->setVisible(!groups.isEmpty());
    m_noMatchBox->setVisible(groups.isEmpty());
    m_state = groups.isEmpty() && filtered ? ContentState::noMatch : ContentState::list;
    if (groups.isEmpty())
        m_noMatch->setText(filtered ? u"No servers or sites match \u201C"_qs + m_query + u"\u201D"_qs
                                    : u"No servers in this account"_qs);
}

void MenuContentView::renderNotice()
{
    const std::optional<ServerStore::Notice> &notice = m_store.notice();
    if (!notice) {
        if (m_notice) {
            m_notice->hide();
            m_notice->deleteLater();
            m_notice = nullptr;
        }
        return;
    }
    if (m_notice) {
        m_notice->setNotice(*notice);
        return;
    }
    m_notice = new NoticeView(
        *notice, [this] { dismissNotice(); }, m_noticeWait, m_noticeSlot);
    m_noticeSlot->layout()->addWidget(m_notice);
}

int MenuContentView::maximumPanelHeight() const
{
    if (m_heightLimit)
        return *m_heightLimit;
    const QScreen *screen = this->screen();
    return screen ? screen->availableGeometry().height() - 2 * screenMargin : QWIDGETSIZE_MAX;
}

void MenuContentView::setHeightLimit(int height)
{
    if (m_heightLimit == height)
        return;
    m_heightLimit = height;
    fitHeight();
}

void MenuContentView::fitHeight()
{
    // Only the column of banners and main content scrolls; everything else keeps its height, so the header, the
    // search row, the notice and the footer stay in view however short the screen. The column shows the list up to
    // its maximum height, and less when the screen is short of room.
    const int others = partsHeight(m_root, width(), { m_column });
    // Measured at the full width: there the column either fits, without a scroll bar, or it scrolls and takes all
    // the room there is.
    const int column
        = partsHeight(m_column->widget()->layout(), width(), { m_content }) + partsHeight(m_content->layout(), width());
    const int listOverflow = m_list->isHidden() ? 0 : std::max(0, m_list->contentHeight() - PanelList::maximumHeight);
    const int room = std::max(0, maximumPanelHeight() - others);
    const int columnHeight = std::min(column - listOverflow, room);
    if (columnHeight != m_column->height())
        m_column->setFixedHeight(columnHeight);
    const int height = others + columnHeight;
    if (height != this->height())
        setFixedHeight(height);
    // The scroll area sizes the column anew only when it resizes or is asked to: ask it now, so the scroll range
    // and the list's built rows follow the content at once.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(m_column, &request);
}

bool MenuContentView::eventFilter(QObject *watched, QEvent *event)
{
    // Something in the column changed size.
    if (watched == m_column->widget() && event->type() == QEvent::LayoutRequest)
        fitHeight();
    return QWidget::eventFilter(watched, event);
}

bool MenuContentView::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest)
        fitHeight();
    return handled;
}

void MenuContentView::keyPressEvent(QKeyEvent *event)
{
    // Reaches the view only when nothing inside used it: a search with text clears it first.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Q_EMIT closeRequested();
        return;
    }
    if ((event->key() == Qt::Key_PageDown || event->key() == Qt::Key_PageUp) && event->modifiers() == Qt::NoModifier) {
        m_column->verticalScrollBar()->triggerAction(
            event->key() == Qt::Key_PageDown ? QAbstractSlider::SliderPageStepAdd : QAbstractSlider::SliderPageStepSub);
        return;
    }
    QWidget::keyPressEvent(event);
}

void MenuContentView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const qreal opacity = testAttribute(Qt::WA_TranslucentBackground) ? 0.9 : 1.0;
    painter.fillRect(rect(), PanelColors::withOpacity(PanelColors(palette()).windowBackground(), opacity));
}

void MenuContentView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The screen it opens on may be another one than last time.
    fitHeight();
    if (!m_listHead->isHidden())
        focusSearchField();
}

} // namespace vantry
