#pragma once

#include "app/shell/AccountSheet.h"
#include "kit/store/PloiAccount.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QMenu;
class QVBoxLayout;

namespace vantry {

class ServerStore;

// The settings' list of Ploi accounts: one row per account with its colour, name and state, a menu to edit or
// remove it, and the row that adds one. Shows only what the store holds and follows its changes.
class PloiAccountsSection : public QWidget
{
    Q_OBJECT

public:
    struct StatusLine
    {
        enum class Style { error, secondary };
        QString text;
        Style style = Style::secondary;

        bool operator==(const StatusLine &) const = default;
    };

    PloiAccountsSection(ServerStore &store, std::function<void(const QUrl &)> openURL, QWidget *parent = nullptr);

    // The account's error; "Loading…" until the store's first completed refresh; else its servers and sites.
    static StatusLine statusLine(const ServerStore &store, const PloiAccount &account);

    // "Edit…" and "Remove…" for the account's row.
    QMenu *showRowMenu(const PloiAccount &account, const QPoint &position);
    void openSheet(AccountSheet::Mode mode);
    // Asks whether to remove the account; the store removes it only after "Remove".
    void confirmRemoval(const PloiAccount &account);

    AccountSheet *sheet() const { return m_sheet; }
    const std::optional<PloiAccount> &removing() const { return m_removing; }
    // Rebuilds the rows now instead of on the next turn of the event loop.
    void renderNow();

private:
    static QCoro::Task<void> removeAccount(QPointer<PloiAccountsSection> self, QPointer<ServerStore> store,
                                           QString id);
    void scheduleRender();
    QWidget *makeRow(const PloiAccount &account);

    ServerStore &m_store;
    std::function<void(const QUrl &)> m_openURL;
    QVBoxLayout *m_rows = nullptr;
    // Above the rows: why the last removal failed, else that the saved accounts could not be read.
    QLabel *m_problem = nullptr;
    std::optional<QString> m_removalError;
    QPointer<AccountSheet> m_sheet;
    std::optional<PloiAccount> m_removing;
    bool m_renderPending = false;
};

} // namespace vantry
