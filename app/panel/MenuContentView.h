#pragma once

#include "app/panel/NoticeView.h"
#include "kit/store/ServerStore.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <optional>

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace vantry {

class AccountChips;
class BannerList;
class PanelList;
class RelativeTimes;
class SearchRow;
class Spinner;
class UserDefaults;

// The tray panel: header; search row and account chips when there is a list; one column that scrolls as a whole,
// with the banners and the main content (an empty state, or the list); the notice line and the footer. Everything
// shown comes from the store; the view owns only the search text and the chosen account chip. Store announcements
// are coalesced into one update per event-loop turn.
class MenuContentView : public QWidget
{
    Q_OBJECT

public:
    enum class ContentState { noAccount, firstLoad, noServers, list, noMatch };
    // The design's 380, widened as the desktop's font is larger than the design's body size, so the texts that grow
    // with it keep their room.
    static int panelWidth();
    // Kept free between the panel and the edges of the screen's available area.
    static constexpr int screenMargin = 8;

    // `settings` holds the favourites' collapsed flag; both must outlive the view.
    MenuContentView(ServerStore &store, UserDefaults &settings, QWidget *parent = nullptr);

    ContentState contentState() const { return m_state; }
    const QString &query() const { return m_query; }
    const std::optional<QString> &accountFilter() const { return m_accountFilter; }
    std::optional<QString> effectiveAccountFilter() const;
    PanelList *list() const { return m_list; }
    BannerList *banners() const { return m_banners; }
    // The one part that scrolls: the banners and the main content below the search row.
    QScrollArea *column() const { return m_column; }
    // The tallest the panel may be: the shell's limit where it set one, else the available height of its screen,
    // less the margins.
    int maximumPanelHeight() const;
    // Set by the shell, which knows where the panel opens: the room beside the tray icon, or the work area less the
    // frame of the panel's window.
    void setHeightLimit(int height);
    NoticeView *noticeView() const { return m_notice; }
    // How long a notice stays; tests shorten it.
    void setNoticeWait(std::chrono::milliseconds wait) { m_noticeWait = wait; }

    void refresh();
    void clearQuery();
    void focusSearchField();
    void dismissNotice();
    void openDashboard();
    void openSettings();
    void quit();
    void setAccountFilter(const std::optional<QString> &accountID);

    // Runs a pending update now (tests and benchmarks; the event loop does it otherwise).
    void renderNow();

Q_SIGNALS:
    // The shell opens the settings window; the panel has already closed the active window.
    void settingsRequested();
    void quitRequested();
    // Escape that nothing inside the panel used: a drop-down closes.
    void closeRequested();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void storeChanged();
    void scheduleRender();
    void render();
    void renderHeader();
    void renderContent();
    void renderNotice();
    void fitHeight();
    QWidget *buildHeader();
    QWidget *divider();

    ServerStore &m_store;
    UserDefaults &m_settings;
    std::optional<int> m_heightLimit;
    QString m_query;
    std::optional<QString> m_accountFilter;
    ContentState m_state = ContentState::noAccount;
    bool m_renderPending = false;
    bool m_storeChanged = true;
    std::chrono::milliseconds m_noticeWait;

    QVBoxLayout *m_root = nullptr;
    QLabel *m_updated = nullptr;
    QToolButton *m_refreshButton = nullptr;
    Spinner *m_refreshSpinner = nullptr;
    QWidget *m_listHead = nullptr;
    QScrollArea *m_column = nullptr;
    BannerList *m_banners = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_emptyState = nullptr;
    QString m_emptyStateKey;
    SearchRow *m_searchRow = nullptr;
    QWidget *m_chipsHolder = nullptr;
    AccountChips *m_chips = nullptr;
    QString m_chipsKey;
    PanelList *m_list = nullptr;
    QWidget *m_noMatchBox = nullptr;
    QLabel *m_noMatch = nullptr;
    QWidget *m_noticeSlot = nullptr;
    QPointer<NoticeView> m_notice;
    RelativeTimes *m_relativeTimes = nullptr;
};

} // namespace vantry
