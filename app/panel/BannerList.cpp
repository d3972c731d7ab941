/*
 * Turns the store's warnings into a stack of banners each time render is called. The old banners
 * are only replaced when something changed. Account warnings come first, then one
 * DeployFailureBanner per failed deploy, then server warnings. The check for change compares one
 * key per text banner (its object name and text), together with the list of failures, with the
 * keys and failures kept from the last build.
 */
#include "app/panel/BannerList.h"

#include "app/panel/Banner.h"
#include "app/panel/DeployFailureBanner.h"
#include "kit/store/ServerStore.h"
#include "platform/PanelColors.h"

#include <QVBoxLayout>

namespace vantry {

namespace {

// Deletion is deferred, so each child is hidden first to take it off screen at once, before the
// new banners are added.
void clearLayout(QWidget *holder)
{
    const QList<QWidget *> children = holder->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        child->hide();
        child->deleteLater();
    }
}

} // namespace

BannerList::BannerList(ServerStore &store, QWidget *parent)
    : QWidget(parent), m_store(store)
{
    setObjectName(u"banners"_qs);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
}

void BannerList::render()
{
    const PanelColors colors(palette());
    struct Item
    {
        QString symbol, text, name;
        QColor tint;
    };
    QList<Item> items;
    if (const std::optional<QString> &unreadable = m_store.unreadableAccounts())
        items.append({u"exclamationmark.triangle.fill"_qs, *unreadable, u"unreadableAccountsBanner"_qs, colors.orange()});
    const QList<PloiAccount> &accounts = m_store.accounts();
    for (const PloiAccount &account : accounts) {
        // Errors are keyed by account id; an account with no entry gets no banner.
        const auto error = m_store.errors().constFind(account.id);
        if (error == m_store.errors().constEnd())
            continue;
        // With a single account the name is left off; with two or more, each message is prefixed,
        // as in "Work: token expired".
        const QString text = accounts.size() < 2 ? *error : account.name + u": "_qs + *error;
        items.append({u"exclamationmark.triangle.fill"_qs, text, u"accountErrorBanner"_qs, colors.orange()});
    }
    QList<Item> serverItems;
    for (const Server &server : m_store.servers()) {
        switch (server.status.kind()) {
        case ServerStatus::unreachable:
            serverItems.append({u"bolt.horizontal.circle.fill"_qs, u"Ploi cannot reach "_qs + server.name + u'.',
                                u"serverStatusBanner"_qs, colors.red()});
            break;
        case ServerStatus::creatingFailed:
        case ServerStatus::buildingFailed:
            serverItems.append({u"bolt.horizontal.circle.fill"_qs, server.name + u": "_qs + server.status.title(),
                                u"serverStatusBanner"_qs, colors.red()});
            break;
        default: break;
        }
    }
    const QList<DeployFailure> failures = m_store.failedDeploys();
    QStringList keys;
    // The keys follow the order in which the banners are shown, so a reordering also counts as a
    // change.
    for (const Item &item : std::as_const(items) + serverItems)
        keys << item.name + u'|' + item.text;
    // Nothing changed, so the existing banner widgets are kept as they are.
    if (keys == m_keys && failures == m_failures)
        return;
    m_keys = keys;
    m_failures = failures;
    clearLayout(this);
    auto *stack = static_cast<QVBoxLayout *>(layout());
    auto addBanner = [&](const Item &item) {
        auto *banner = new Banner(item.symbol, item.text, item.tint, this);
        banner->setObjectName(item.name);
        stack->addWidget(banner);
    };
    for (const Item &item : std::as_const(items))
        addBanner(item);
    // Failed deploys sit between the account banners and the server banners.
    for (const DeployFailure &failure : failures)
        stack->addWidget(new DeployFailureBanner(m_store, failure, this));
    for (const Item &item : std::as_const(serverItems))
        addBanner(item);
    // The total height has changed, so the enclosing layout is told to measure again.
    updateGeometry();
}

} // namespace vantry
