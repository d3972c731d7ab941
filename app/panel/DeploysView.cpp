/*
 * Shows a site's deploys in a sidebar list beside a detail pane for the selected one. A load runs
 * through load, run, fetch and apply: fetch asks the store for the deploys and turns a thrown
 * error into a message, and apply stores either the list or the message and settles the selection.
 * It then rebuilds the list area and the detail pane through updateList and updateDetail. The list
 * area is a stack holding the list, a spinner and at most one message from emptyState; the detail
 * area holds one widget at a time, swapped by replaceDetail. The selection is kept as a deploy id,
 * so it survives a rebuild of the rows.
 */
#include "app/panel/DeploysView.h"

#include "app/panel/DeploymentDetail.h"
#include "app/panel/DeploymentRow.h"
#include "app/panel/ElidedLabel.h"
#include "app/panel/MenuFont.h"
#include "app/panel/PaletteIcon.h"
#include "app/panel/RelativeTimes.h"
#include "app/panel/Spinner.h"
#include "app/panel/SymbolLabel.h"
#include "app/panel/TextColor.h"
#include "app/panel/WindowSize.h"
#include "kit/Error.h"
#include "kit/store/ServerStore.h"
#include "platform/PanelColors.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantry {

namespace {

QFrame *divider(Qt::Orientation orientation, QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

} // namespace

DeploysView::DeploysView(ServerStore &store, const Site &site, const std::optional<QString> &serverName,
                         const std::optional<QString> &initialSelection, QWidget *parent)
    : QWidget(parent), m_store(&store), m_site(site), m_serverName(serverName), m_initialSelection(initialSelection)
{
    setObjectName(u"deploysView"_qs);
    setMinimumSize(WindowSize::of(QSize(720, 420)));
    // This is one clock for the relative times of all rows, driven by the store's clock; each new
    // row takes its starting time from it.
    m_relativeTimes = new RelativeTimes(this, store.clock());
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *sidebar = new QWidget(this);
    sidebar->setObjectName(u"sidebar"_qs);
    sidebar->setFixedWidth(MenuFont::grown(300));
    auto *sidebarColumn = new QVBoxLayout(sidebar);
    sidebarColumn->setContentsMargins(0, 0, 0, 0);
    sidebarColumn->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(12, 10, 12, 10);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(1);
    m_domain = new ElidedLabel(QString(), Qt::ElideMiddle, sidebar);
    m_domain->setObjectName(u"siteDomain"_qs);
    m_domain->setFont(MenuFont::system(13, QFont::DemiBold));
    m_serverLabel = new QLabel(sidebar);
    m_serverLabel->setObjectName(u"serverName"_qs);
    m_serverLabel->setTextFormat(Qt::PlainText);
    m_serverLabel->setFont(MenuFont::system(10));
    setTextColor(m_serverLabel, PanelColors(palette()).secondary());
    titles->addWidget(m_domain);
    titles->addWidget(m_serverLabel);
    header->addLayout(titles, 1);
    m_reload = new QToolButton(sidebar);
    m_reload->setObjectName(u"reloadButton"_qs);
    m_reload->setIcon(PaletteIcon::symbol(u"arrow.clockwise"_qs, m_reload));
    m_reload->setAutoRaise(true);
    m_reload->setFocusPolicy(Qt::NoFocus);
    m_reload->setToolTip(u"Reload deploys"_qs);
    m_reload->setAccessibleName(u"Reload deploys"_qs);
    connect(m_reload, &QToolButton::clicked, this, &DeploysView::reload);
    header->addWidget(m_reload, 0, Qt::AlignVCenter);
    sidebarColumn->addLayout(header);
    sidebarColumn->addWidget(divider(Qt::Horizontal, sidebar));

    // The stack has two permanent pages, the list and the spinner; updateList adds a third page
    // for an empty or error message and removes it again on its next call.
    m_listArea = new QStackedLayout;
    m_list = new QListWidget(sidebar);
    m_list->setObjectName(u"deployList"_qs);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rows' texts take the highlighted-text colour on the selection; it must read there.
    QPalette listPalette = m_list->palette();
    listPalette.setColor(QPalette::Highlight, PanelColors(listPalette).selection());
    m_list->setPalette(listPalette);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &DeploysView::listSelectionChanged);
    m_listProgress = new QWidget(sidebar);
    auto *progressCentre = new QVBoxLayout(m_listProgress);
    auto *spinner = new Spinner(Spinner::Size::regular, m_listProgress);
    spinner->setObjectName(u"listProgress"_qs);
    progressCentre->addWidget(spinner, 0, Qt::AlignCenter);
    m_listArea->addWidget(m_list);
    m_listArea->addWidget(m_listProgress);
    sidebarColumn->addLayout(m_listArea, 1);

    row->addWidget(sidebar);
    row->addWidget(divider(Qt::Vertical, this));
    m_detailLayout = new QVBoxLayout;
    m_detailLayout->setContentsMargins(0, 0, 0, 0);
    row->addLayout(m_detailLayout, 1);

    // At this point there is neither a list nor an error, so the sidebar shows the spinner and the
    // detail pane stays blank until the first load applies.
    updateHeader();
    updateList();
    updateDetail();
}

// Only the header is refreshed. The list, the selection and any open detail pane stay as they are,
// and later loads use the new store and site.
void DeploysView::setContext(ServerStore &store, const Site &site, const std::optional<QString> &serverName)
{
    m_store = &store;
    m_site = site;
    m_serverName = serverName;
    updateHeader();
}

void DeploysView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each time the window comes on screen, not only the first: the list may be hours old by then.
    load();
}

void DeploysView::reload()
{
    load();
}

void DeploysView::load()
{
    // A list already shown stays while it is fetched again.
    m_error.reset();
    updateList();
    // Runs on by itself; the guard keeps a late answer away from a view that has been replaced.
    [[maybe_unused]] QCoro::Task<> job = run(this, m_store, m_site);
}

QCoro::Task<> DeploysView::run(QPointer<DeploysView> view, QPointer<ServerStore> store, Site site)
{
    // Each load awaits on its own, and results apply in the order they finish. If the view is
    // destroyed in the meantime, the null check skips it.
    const LoadResult result = co_await fetch(store, site);
    if (view)
        view->apply(result);
}

QCoro::Task<DeploysView::LoadResult> DeploysView::fetch(QPointer<ServerStore> store, Site site)
{
    // Without a store there is nothing to ask, so the result carries no list and an empty message.
    if (!store)
        co_return LoadResult{std::nullopt, QString()};
    try {
        // Named first: g++ 12 frees the awaited value early when the co_await sits inside a braced initializer.
        QList<Deployment> deployments = co_await store->deployments(site);
        co_return LoadResult{std::move(deployments), QString()};
    } catch (const Error &error) {
        co_return LoadResult{std::nullopt, error.userMessage()};
    } catch (const std::exception &error) {
        co_return LoadResult{std::nullopt, QString::fromUtf8(error.what())};
    }
}

void DeploysView::apply(const LoadResult &result)
{
    if (!result.deployments) {
        m_deployments.reset(); // the error replaces the list; the selection is left as it was
        m_error = result.error;
    } else {
        const QList<Deployment> &list = *result.deployments;
        // listed is true only for an id that is present in the new list; an absent id is never
        // listed.
        const auto listed = [&list](const std::optional<QString> &id) {
            return id && std::any_of(list.cbegin(), list.cend(), [&id](const Deployment &d) { return d.id == *id; });
        };
        m_deployments = list;
        // The selection is chosen in this order: the current pick if it is still listed, else the
        // deploy the window was opened for, else the first in the list, else none. For example,
        // with ids [c, b, a], a current pick of x and an initial pick of b, b is selected.
        if (listed(m_selection)) {
            // kept
        } else if (listed(m_initialSelection)) {
            m_selection = m_initialSelection;
        } else if (!list.isEmpty()) {
            m_selection = list.first().id;
        } else {
            m_selection.reset();
        }
    }
    updateList();
    updateDetail();
    // It is emitted after the list and the detail pane both show the result, whether that result
    // is a list or an error.
    Q_EMIT loadFinished();
}

void DeploysView::listSelectionChanged()
{
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    // The id is read back from UserRole, where updateList stored it on each item.
    if (selected.isEmpty())
        m_selection.reset();
    else
        m_selection = selected.first()->data(Qt::UserRole).toString();
    // Rows draw their own text colours, so each row must be told whether its item is selected.
    markSelectedRows();
    updateDetail();
}

void DeploysView::markSelectedRows()
{
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem *item = m_list->item(i);
        if (auto *row = qobject_cast<DeploymentRow *>(m_list->itemWidget(item)))
            row->setSelected(item->isSelected());
    }
}

void DeploysView::updateHeader()
{
    m_domain->setText(m_site.domain);
    m_serverLabel->setText(m_serverName.value_or(QString()));
    // With no server name the label is hidden, which leaves the domain as the only header line.
    m_serverLabel->setVisible(m_serverName.has_value());
}

void DeploysView::updateList()
{
    // Any previous message is removed first, so the stack never holds more than one message.
    if (m_listMessage) {
        m_listArea->removeWidget(m_listMessage);
        m_listMessage->deleteLater();
        m_listMessage = nullptr;
    }
    if (m_deployments && !m_deployments->isEmpty()) {
        // Signals are blocked during the rebuild, so clearing the items and reselecting one never
        // reach listSelectionChanged. Without this, the clear would reset m_selection partway
        // through.
        const QSignalBlocker blocker(m_list);
        m_list->clear();
        for (const Deployment &deployment : *m_deployments) {
            auto *item = new QListWidgetItem(m_list);
            item->setData(Qt::UserRole, deployment.id);
            item->setData(Qt::AccessibleTextRole, DeploymentRow::title(deployment));
            // The row is built without a parent; setItemWidget places it inside the list.
            auto *row = new DeploymentRow(deployment, m_relativeTimes->now());
            // No width of its own: a row as wide as its title would widen the list past the sidebar, cutting the
            // title instead of eliding it.
            item->setSizeHint(QSize(0, row->sizeHint().height()));
            m_list->setItemWidget(item, row);
            // Matching the stored id selects the same deploy again after a reload.
            if (m_selection == deployment.id)
                item->setSelected(true);
        }
        // This is called here directly because the signal that normally triggers it is blocked
        // above.
        markSelectedRows();
        m_listArea->setCurrentWidget(m_list);
        return;
    }
    // An empty list shows its own message, and an error shows the error text. With neither, the
    // spinner shows.
    if (m_deployments)
        m_listMessage = emptyState(u"No deploys yet"_qs, u"clock"_qs, u"listEmptyState"_qs);
    else if (m_error)
        m_listMessage = emptyState(*m_error, u"exclamationmark.triangle"_qs, u"listError"_qs);
    if (m_listMessage) {
        m_listArea->addWidget(m_listMessage);
        m_listArea->setCurrentWidget(m_listMessage);
    } else {
        m_listArea->setCurrentWidget(m_listProgress);
    }
}

void DeploysView::updateDetail()
{
    // The pane shows only a deploy found in the current list; a selected id that is no longer
    // listed falls through to the empty cases below.
    if (m_deployments && m_selection) {
        const auto found = std::find_if(m_deployments->cbegin(), m_deployments->cend(),
                                        [this](const Deployment &d) { return d.id == *m_selection; });
        if (found != m_deployments->cend()) {
            // Same deploy: the pane keeps its log; another deploy gets a fresh pane.
            if (m_detail && m_detail->deployment().id == found->id) {
                m_detail->setDeployment(*found);
                return;
            }
            // A different deploy gets a new pane, which fetches its log when it first comes on
            // screen.
            m_detail = new DeploymentDetail(m_store.data(), m_site, *found, this);
            replaceDetail(m_detail);
            return;
        }
    }
    // m_detail is cleared here because the old pane, if there is one, is deleted by the
    // replaceDetail call below.
    m_detail = nullptr;
    if (m_deployments && !m_deployments->isEmpty()) {
        // The placeholder is rebuilt only when something else is showing, so repeated updates keep
        // the same one.
        if (!m_detailContent || m_detailContent->objectName() != u"detailEmptyState")
            replaceDetail(emptyState(u"Select a deploy"_qs, u"sidebar.left"_qs, u"detailEmptyState"_qs));
        return;
    }
    // With no list, or an empty one, the pane stays blank while the sidebar carries the spinner or
    // the message.
    replaceDetail(nullptr);
}

void DeploysView::replaceDetail(QWidget *content)
{
    if (m_detailContent) {
        m_detailLayout->removeWidget(m_detailContent);
        // The widget is hidden at once because deleteLater frees it only after control returns to
        // the event loop.
        m_detailContent->hide();
        m_detailContent->deleteLater();
    }
    m_detailContent = content;
    if (content)
        m_detailLayout->addWidget(content);
}

QWidget *DeploysView::emptyState(const QString &text, const QString &symbol, const QString &objectName)
{
    auto *state = new QWidget(this);
    state->setObjectName(objectName);
    const QColor secondaryColor = PanelColors(palette()).secondary();
    auto *column = new QVBoxLayout(state);
    column->setSpacing(8);
    column->addStretch();
    column->addWidget(new SymbolLabel(symbol, 22, secondaryColor, state), 0, Qt::AlignHCenter);
    auto *label = new QLabel(text, state);
    label->setObjectName(u"emptyStateText"_qs);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    setTextColor(label, secondaryColor);
    column->addWidget(label);
    column->addStretch();
    return state;
}

} // namespace vantry
