/*
 * Tests the per-site deploys window: one window per site reused on each open, selections kept or
 * restored, list states and reload ordering, refetching when shown again, relative times that
 * tick, cascading and remembered frames, and the list's look in light and dark palettes. A manual
 * clock shared with the fixture's store sets "now" two hours after the fixture's deploys, and init
 * resets it before every test. Windows live for the whole run, so each test takes a fresh site id
 * and registers that site's listing before opening it. The frame test runs last because the frame
 * it saves is taken by every later window.
 */
#include "DeploysFixture.h"
#include "PanelTestHelpers.h"
#include "support/ManualClock.h"

#include "app/panel/DeploymentDetail.h"
#include "app/panel/DeploymentDot.h"
#include "app/panel/DeploymentRow.h"
#include "app/panel/DeploysView.h"
#include "app/panel/DeploysWindow.h"
#include "app/panel/ElidedLabel.h"
#include "app/panel/LogView.h"
#include "app/panel/RelativeTimes.h"
#include "kit/ploi/PloiAPIError.h"
#include "platform/PanelColors.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedLayout>
#include <QTest>
#include <QToolButton>

// Lets FakeResponse serve as a data column in listStates.
Q_DECLARE_METATYPE(vantry::FakeResponse)

using namespace vantry;
using vantry::test::DeploysFixture;

namespace {

// Newest first, one deploy per status: running, succeeded, failed.
const QJsonArray threeDeploys{
    DeploysFixture::deployment(u"d3"_qs, u"deploying"_qs, u"Newest"_qs),
    DeploysFixture::deployment(u"d2"_qs, u"success"_qs, u"Middle"_qs),
    DeploysFixture::deployment(u"d1"_qs, u"failed"_qs, u"Oldest"_qs),
};

// The text of the empty state or error shown in place of the list; empty while the list or the spinner is shown.
QString listMessage(DeploysView *view)
{
    // While the list is shown there is no message, so the empty string is returned.
    auto *list = view->findChild<QListWidget *>(u"deployList"_qs);
    if (list->isVisible())
        return QString();
    for (auto *label : view->findChildren<QLabel *>(u"emptyStateText"_qs)) {
        // Skips the label inside the detail's select prompt, which shares the object name.
        if (label->isVisible() && label->parentWidget()->objectName() != u"detailEmptyState")
            return label->text();
    }
    return QString();
}

QStringList listedTitles(DeploysView *view)
{
    QStringList titles;
    // Titles as DeploymentRow::title gives them, so a row with no message shows its status.
    for (auto *row : view->findChild<QListWidget *>(u"deployList"_qs)->findChildren<DeploymentRow *>())
        titles << DeploymentRow::title(row->deployment());
    return titles;
}

bool showsSelectPrompt(DeploysView *view)
{
    // True only while the detail's "select a deploy" prompt is on screen.
    auto *prompt = view->findChild<QWidget *>(u"detailEmptyState"_qs);
    return prompt && prompt->isVisible();
}

} // namespace

class DeploysWindowTest : public QObject
{
    Q_OBJECT

private:
    // Two hours after the fixture's deploys were made.
    const QDateTime m_start{QDate(2026, 12, 16), QTime(12, 0), Qt::UTC};
    // Shared with the fixture's store, so moving it moves the windows' "now".
    std::shared_ptr<ManualClock> m_clock = std::make_shared<ManualClock>(m_start);
    std::unique_ptr<DeploysFixture> m_fixture;
    // A plain top-level widget that openFromPanel activates before opening a window.
    QWidget m_panel;
    qint64 m_nextSite = 10;

    // A site of its own for each test: windows live for the whole run.
    qint64 freshSite(const FakeResponse &deployments)
    {
        const qint64 id = m_nextSite++;
        // A standing answer for the site's listing; enqueued answers registered later are served
        // before it, once each.
        m_fixture->server.on("GET", DeploysFixture::deploymentsPath(id), deployments);
        return id;
    }
    DeploysView *openAndLoad(qint64 siteID, const std::optional<QString> &selection = std::nullopt)
    {
        DeploysWindow::open(m_fixture->site(siteID), u"web-1"_qs, selection, *m_fixture->store);
        DeploysView *view = DeploysWindow::window(siteID)->view();
        // Waits up to 5 s for either a list or an error; null otherwise, so the caller's QVERIFY
        // fails.
        if (!QTest::qWaitFor([&] { return view->deployments() || view->error(); }, 5000))
            return nullptr;
        return view;
    }
    // Opens the site's window as the panel does: while the panel, not a deploys window, is the active window.
    bool openFromPanel(qint64 siteID, const std::optional<QString> &selection = std::nullopt)
    {
        // The panel is made active first, since opening closes a deploys window only when that
        // window is the active one.
        m_panel.show();
        m_panel.activateWindow();
        if (!QTest::qWaitForWindowActive(&m_panel))
            return false;
        DeploysWindow::open(m_fixture->site(siteID), u"web-1"_qs, selection, *m_fixture->store);
        return true;
    }
    int listRequests(qint64 siteID) const
    {
        return m_fixture->server.requestCount("GET", DeploysFixture::deploymentsPath(siteID));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Build-time directory where tidyList saves its screenshots.
        QDir().mkpath(QStringLiteral(VANTRY_SCREENSHOT_DIR));
        m_fixture = std::make_unique<DeploysFixture>(m_clock);
        // Drops a frame saved by an earlier run, so windows start at the 860×540 default that
        // oneWindowPerSite checks.
        UserDefaults::standard()->remove(DeploysWindow::frameKey());
    }

    // Every test starts from the same "now", whatever earlier tests advanced.
    void init() { m_clock->setNow(m_start); }

    void oneWindowPerSite()
    {
        const qint64 id = freshSite(FakePloiServer::page(threeDeploys));
        DeploysView *view = openAndLoad(id);
        QVERIFY(view);
        DeploysWindow *window = DeploysWindow::window(id);
        QCOMPARE(window->windowTitle(), u"Deploys – "_qs + DeploysFixture::domain(id));
        QCOMPARE(window->size(), QSize(860, 540));
        QCOMPARE(listedTitles(view), (QStringList{u"Newest"_qs, u"Middle"_qs, u"Oldest"_qs}));
        QCOMPARE(view->selection(), u"d3"_qs);
        // The list asks for ten deploys per page.
        QCOMPARE(m_fixture->server.requests("GET", DeploysFixture::deploymentsPath(id)).first().queryValue(u"per_page"_qs),
                 u"10"_qs);

        // The user picks another deploy, closes the window and opens the site again from its menu.
        view->findChild<QListWidget *>(u"deployList"_qs)->setCurrentRow(2);
        QCOMPARE(view->selection(), u"d1"_qs);
        window->close();
        QVERIFY(!window->isVisible());
        // A renamed domain, to show that reopening keeps the title the window was made with.
        Site renamed = m_fixture->site(id);
        renamed.domain = u"renamed.example"_qs;
        DeploysWindow::open(renamed, u"web-1"_qs, std::nullopt, *m_fixture->store);
        QCOMPARE(DeploysWindow::window(id), window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->view(), view);
        QCOMPARE(view->selection(), u"d1"_qs);
        QCOMPARE(window->windowTitle(), u"Deploys – "_qs + DeploysFixture::domain(id));
        // Back on screen, the list is fetched again; the selection stays.
        QTRY_COMPARE(listRequests(id), 2);
        QTRY_VERIFY(!view->findChild<QWidget *>(u"listProgress"_qs)->isVisible());
        QCOMPARE(view->selection(), u"d1"_qs);
    }

    void reopenWithSelection_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("expected");
        QTest::newRow("listed") << u"d2"_qs << u"d2"_qs;
        // A selection not in the list falls back to the newest deploy.
        QTest::newRow("not among the listed") << u"gone"_qs << u"d3"_qs;
    }
    void reopenWithSelection()
    {
        QFETCH(QString, selection);
        QFETCH(QString, expected);
        const qint64 id = freshSite(FakePloiServer::page(threeDeploys));
        DeploysView *first = openAndLoad(id);
        QVERIFY(first);

        // Opening with a selection while the window exists puts a new view in it, which fetches
        // again, hence two requests.
        DeploysView *second = openAndLoad(id, selection);
        QVERIFY(second);
        QVERIFY(second != first);
        QCOMPARE(listRequests(id), 2);
        QCOMPARE(second->selection(), expected);
        QCOMPARE(second->detail()->deployment().id, expected);
    }

    void replacedViewIgnoresItsLateResult()
    {
        const qint64 id = freshSite(FakePloiServer::page(threeDeploys));
        // The slow answer is queued first, so it goes to the view about to be replaced; the
        // current view gets the standing answer at once.
        m_fixture->server.enqueue("GET", DeploysFixture::deploymentsPath(id),
                                  FakePloiServer::page(threeDeploys).withLatency(300));
        DeploysWindow::open(m_fixture->site(id), std::nullopt, std::nullopt, *m_fixture->store);
        QPointer<DeploysView> replaced = DeploysWindow::window(id)->view();
        DeploysView *current = openAndLoad(id, u"d1"_qs);
        QVERIFY(current);
        // The replaced view is deleted.
        QTRY_VERIFY(!replaced);
        QTest::qWait(400); // the first answer arrives now, for a view that is gone
        // The late answer did not reach the current view, whose selection is untouched.
        QCOMPARE(current->selection(), u"d1"_qs);
    }

    void openingClosesTheActiveWindow()
    {
        const qint64 first = freshSite(FakePloiServer::page(threeDeploys));
        const qint64 second = freshSite(FakePloiServer::page(threeDeploys));
        QVERIFY(openAndLoad(first));
        // Waits until the first window is active, since only an active deploys window is closed by
        // the next open.
        QTRY_COMPARE(QApplication::activeWindow(), DeploysWindow::window(first));
        QVERIFY(openAndLoad(second));
        QVERIFY(!DeploysWindow::window(first)->isVisible());
        QVERIFY(DeploysWindow::window(second)->isVisible());
        // Opening the first site again shows its window again.
        QVERIFY(openAndLoad(first));
        QVERIFY(DeploysWindow::window(first)->isVisible());
    }

    // Two sites' windows opened one after the other from the panel: the second stands off the first, both on screen.
    void windowsOfTwoSitesCascade()
    {
        // Closes deploys windows left by earlier tests, so only the two opened here take part.
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<DeploysWindow *>(widget))
                widget->close();
        const qint64 first = freshSite(FakePloiServer::page(threeDeploys));
        const qint64 second = freshSite(FakePloiServer::page(threeDeploys));
        QVERIFY(openFromPanel(first));
        QVERIFY(openFromPanel(second));
        DeploysWindow *under = DeploysWindow::window(first);
        DeploysWindow *over = DeploysWindow::window(second);
        QVERIFY(under->isVisible() && over->isVisible());
        // The second window sits right of and below the first.
        QVERIFY2(over->x() > under->x() && over->y() > under->y(),
            qPrintable(u"%1,%2 over %3,%4"_qs.arg(over->x()).arg(over->y()).arg(under->x()).arg(under->y())));
        const QRect area = under->screen()->availableGeometry();
        // Both frames fit in the screen's available area.
        QVERIFY(area.contains(under->frameGeometry()) && area.contains(over->frameGeometry()));
        under->close();
        over->close();
    }

    void listStates_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("selectPrompt");
        QTest::newRow("deploys") << FakePloiServer::page(threeDeploys) << QString() << 3 << false;
        QTest::newRow("none yet") << FakePloiServer::page({}) << u"No deploys yet"_qs << 0 << false;
        // A 401 shows the refused-token message, a 500 the server-error message, each as the API
        // error type builds it.
        QTest::newRow("refused token") << FakePloiServer::json(401, QByteArray("{}"))
                                       << PloiAPIError::makeUnauthorized().userMessage() << 0 << false;
        QTest::newRow("server error") << FakePloiServer::json(500, QByteArray("{}"))
                                      << PloiAPIError::makeServer(500).userMessage() << 0 << false;
    }
    void listStates()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, message);
        QFETCH(int, rows);
        QFETCH(bool, selectPrompt);
        // Answers 200 ms late, so the spinner can be seen before the answer.
        const qint64 id = freshSite(answer.withLatency(200));
        DeploysWindow::open(m_fixture->site(id), u"web-1"_qs, std::nullopt, *m_fixture->store);
        DeploysView *view = DeploysWindow::window(id)->view();
        QTRY_VERIFY(view->findChild<QWidget *>(u"listProgress"_qs)->isVisible());

        QTRY_VERIFY(view->deployments() || view->error());
        QCOMPARE(listMessage(view), message);
        QCOMPARE(listedTitles(view).size(), rows);
        // A detail pane exists only when there are rows, because the first one is selected.
        QCOMPARE(view->detail() != nullptr, rows > 0);
        QCOMPARE(showsSelectPrompt(view), selectPrompt);
        // Reload stays enabled in every state, errors included.
        QVERIFY(view->findChild<QToolButton *>(u"reloadButton"_qs)->isEnabled());
    }

    void clearedSelectionPromptsForADeploy()
    {
        const qint64 id = freshSite(FakePloiServer::page(threeDeploys));
        DeploysView *view = openAndLoad(id);
        QVERIFY(view);
        // Clearing the selection removes the pane and brings up the prompt.
        view->findChild<QListWidget *>(u"deployList"_qs)->clearSelection();
        QVERIFY(!view->selection());
        QVERIFY(!view->detail());
        QTRY_VERIFY(showsSelectPrompt(view));
    }

    void reloads()
    {
        const qint64 id = freshSite(FakePloiServer::page(threeDeploys));
        DeploysView *view = openAndLoad(id, u"d2"_qs);
        QVERIFY(view);
        auto *reload = view->findChild<QToolButton *>(u"reloadButton"_qs);

        // A failing reload drops the list for the error and keeps the selection for later.
        m_fixture->server.enqueue("GET", DeploysFixture::deploymentsPath(id), FakePloiServer::json(503, QByteArray("{}")));
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_VERIFY(view->error());
        QVERIFY(!view->deployments());
        QCOMPARE(listMessage(view), PloiAPIError::makeMaintenance().userMessage());
        QVERIFY(!view->detail());
        // The selection is kept with nothing listed, for when the list comes back.
        QCOMPARE(view->selection(), u"d2"_qs);

        // A newer deploy appears; the selected one is still listed and stays selected.
        QJsonArray newer = threeDeploys;
        newer.prepend(DeploysFixture::deployment(u"d4"_qs, u"deploying"_qs, u"Newer still"_qs));
        m_fixture->server.enqueue("GET", DeploysFixture::deploymentsPath(id), FakePloiServer::page(newer));
        QTest::mouseClick(reload, Qt::LeftButton);
        QVERIFY(!view->error()); // cleared as the load starts
        QTRY_VERIFY(view->deployments());
        QCOMPARE(listedTitles(view).first(), u"Newer still"_qs);
        QCOMPARE(view->selection(), u"d2"_qs);
        QCOMPARE(view->detail()->deployment().id, u"d2"_qs);

        // Overlapping loads: the one that ends last decides, whatever the order they started in.
        m_fixture->server.enqueue("GET", DeploysFixture::deploymentsPath(id),
                                  FakePloiServer::page({threeDeploys[0]}).withLatency(400));
        m_fixture->server.enqueue("GET", DeploysFixture::deploymentsPath(id), FakePloiServer::page(newer));
        QTest::mouseClick(reload, Qt::LeftButton);
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_COMPARE(listedTitles(view), QStringList{u"Newest"_qs});
        QCOMPARE(view->selection(), u"d3"_qs);
    }

    // Each time the window comes on screen again it shows the current list, and the selected deploy's log is
    // fetched again when it could not be before. The old list stays while the new one is on its way.
    void reloadsWhenShownAgain()
    {
        const qint64 id = freshSite(FakePloiServer::page(threeDeploys));
        const QByteArray logPath = DeploysFixture::logPath(id, u"d2"_qs);
        // The first log fetch fails with 503; later ones get the standing success.
        m_fixture->server.enqueue("GET", logPath, FakePloiServer::json(503, QByteArray("{}")));
        m_fixture->server.on("GET", logPath, DeploysFixture::logAnswer(u"Deployed."_qs));
        DeploysView *view = openAndLoad(id, u"d2"_qs);
        QVERIFY(view);
        // The log failed, so the pane holds an error.
        QTRY_VERIFY(view->detail() && view->detail()->error());
        DeploysWindow *window = DeploysWindow::window(id);
        window->close();

        QJsonArray newer = threeDeploys;
        newer.prepend(DeploysFixture::deployment(u"d4"_qs, u"deploying"_qs, u"Newer still"_qs));
        // Replaces the standing listing answer with four deploys.
        m_fixture->server.on("GET", DeploysFixture::deploymentsPath(id), FakePloiServer::page(newer));
        DeploysWindow::open(m_fixture->site(id), u"web-1"_qs, u"d2"_qs, *m_fixture->store);
        QCOMPARE(window->view(), view);
        // Right after reopening, the old three rows are still shown while the new list is on its
        // way.
        QCOMPARE(view->deployments()->size(), 3);
        QTRY_COMPARE(listedTitles(view).first(), u"Newer still"_qs);
        QCOMPARE(view->selection(), u"d2"_qs);
        QTRY_VERIFY(view->detail()->logView());
        // The log that failed earlier was fetched again and arrived.
        QCOMPARE(*view->detail()->log(), u"Deployed."_qs);

        // Opened again from the panel while it is still on screen (behind other windows): it stays shown and comes
        // forward up to date as well.
        const int requests = listRequests(id);
        QVERIFY(openFromPanel(id, u"d2"_qs));
        QVERIFY(window->isVisible());
        QTRY_COMPARE(listRequests(id), requests + 1);
    }

    // The rows' relative times follow the clock while the window is on screen, without new rows.
    void relativeTimesStayCurrent()
    {
        const qint64 id = freshSite(FakePloiServer::page(threeDeploys));
        DeploysView *view = openAndLoad(id);
        QVERIFY(view);
        // QPointer shows whether the same row survives; the time must change on it rather than on
        // a rebuilt row.
        QPointer<DeploymentRow> middle;
        for (DeploymentRow *row : view->findChildren<DeploymentRow *>())
            if (row->deployment().id == u"d2")
                middle = row;
        QVERIFY(middle);
        const auto subtitle = [&] { return middle->findChild<ElidedLabel *>(u"rowSubtitle"_qs)->text(); };
        // 12:00 against 10:00 gives two hours.
        QCOMPARE(subtitle(), u"2 hours ago"_qs);

        RelativeTimes *times = view->findChild<RelativeTimes *>();
        QVERIFY(times->timer().isActive());
        // 3600 seconds on: 13:00 against 10:00 gives "3 hours ago".
        m_clock->advance(60 * 60);
        // Fires the timer's timeout at once rather than waiting for its interval.
        QMetaObject::invokeMethod(&times->timer(), "timeout");
        QVERIFY(middle);
        QCOMPARE(subtitle(), u"3 hours ago"_qs);

        DeploysWindow::window(id)->close();
        // The timer stops once the window is closed.
        QVERIFY(!times->timer().isActive());
    }

    void siteWithoutOwningAccount()
    {
        // A window for a server no account owns: every load fails with the store's error.
        const Site orphan{.id = 999, .serverID = 77, .domain = u"orphan.example"_qs};
        // No account owns server 77, so the store fails every load with its 404 message without
        // any request.
        DeploysWindow::open(orphan, std::nullopt, std::nullopt, *m_fixture->store);
        DeploysView *view = DeploysWindow::window(orphan.id)->view();
        QTRY_VERIFY(view->error());
        QCOMPARE(*view->error(), PloiAPIError::makeServer(404).userMessage());
        // Nothing reached the fake server for this site.
        QCOMPARE(m_fixture->server.requestCount("GET", "/api/servers/77/sites/999/deployments"), 0);
    }

    void tidyList_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    // In light and dark palettes: a long title ends in an ellipsis inside the sidebar, the dots keep off the
    // window's edge, the selected row's texts read on the selection at 4.5:1 and the buttons' texts have room.
    void tidyList()
    {
        QFETCH(bool, dark);
        // Kept so the palette is restored after the dark row.
        const QPalette original = QApplication::palette();
        if (dark)
            QApplication::setPalette(panelTest::darkPalette());
        const QString longTitle
            = u"Merge pull request #4182 from acme/feature/checkout-rewrite-with-new-payment-flow"_qs;
        // Two deploys with hashes; d2, with the long title, is first and so selected.
        const qint64 id = freshSite(
            FakePloiServer::page({ DeploysFixture::deployment(u"d2"_qs, u"success"_qs, longTitle, u"9f3c2ab81d"_qs),
                DeploysFixture::deployment(u"d1"_qs, u"failed"_qs, u"Short"_qs, u"41be07c9aa"_qs) }));
        DeploysView *view = openAndLoad(id);
        QVERIFY(view);
        QTRY_VERIFY(view->detail());
        DeploysWindow *window = DeploysWindow::window(id);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *list = view->findChild<QListWidget *>(u"deployList"_qs);
        QApplication::processEvents();
        // Grabbed once, so the selection's background can be sampled from what was drawn.
        const QImage drawn = list->viewport()->grab().toImage();

        for (DeploymentRow *row : list->findChildren<DeploymentRow *>()) {
            const bool selected = row->deployment().id == view->selection();
            auto *title = row->findChild<ElidedLabel *>(u"rowTitle"_qs);
            auto *subtitle = row->findChild<ElidedLabel *>(u"rowSubtitle"_qs);
            QVERIFY(row->geometry().right() <= list->viewport()->width());
            // Only the long title is elided.
            QCOMPARE(title->isElided(), title->text() == longTitle);
            QVERIFY(title->mapTo(list->viewport(), title->rect().topRight()).x() < list->viewport()->width());
            // Each status dot sits at least 10 px in from the window's left edge.
            QVERIFY(row->findChild<DeploymentDot *>()->mapTo(window, QPoint()).x() >= 10);
            if (selected) {
                // Samples the background at x 2 on the selected row's middle line.
                const QColor background = drawn.pixelColor(2, row->geometry().center().y());
                for (const ElidedLabel *label : { title, subtitle }) {
                    const QColor text = label->palette().color(QPalette::WindowText);
                    // 4.5:1 is the contrast asked of both the title and the subtitle.
                    QVERIFY2(PanelColors::contrastRatio(text, background) >= 4.5,
                        qPrintable(text.name() + u" on "_qs + background.name()));
                }
            } else {
                // Unselected subtitles use the palette's secondary text colour.
                QCOMPARE(subtitle->palette().color(QPalette::WindowText), PanelColors(list->palette()).secondary());
            }
        }

        for (auto *button : view->detail()->findChildren<QPushButton *>()) {
            if (button->isHidden())
                continue;
            // Width left beside the text; at least 24 px per visible button.
            const int room = button->width() - button->fontMetrics().horizontalAdvance(button->text());
            QVERIFY2(room >= 24, qPrintable(button->text() + u": "_qs + QString::number(room)));
        }
        // Saves a screenshot per palette into the build's screenshot directory.
        QVERIFY(window->grab().save(
            QStringLiteral(VANTRY_SCREENSHOT_DIR) + (dark ? u"/deploys-dark.png"_qs : u"/deploys-light.png"_qs)));
        window->close();
        QApplication::setPalette(original);
    }

    // Runs last: from here on every new window takes the frame saved here.
    void framesAreRemembered()
    {
        const qint64 first = freshSite(FakePloiServer::page(threeDeploys));
        QVERIFY(openAndLoad(first));
        DeploysWindow *window = DeploysWindow::window(first);
        window->setGeometry(QRect(40, 30, 740, 450));
        // Read back after setting, so the comparison uses the frame the window actually took.
        const QRect frame = window->geometry();
        window->close();

        const qint64 second = freshSite(FakePloiServer::page(threeDeploys));
        QVERIFY(openAndLoad(second));
        // A window opened afterwards takes the frame saved on close.
        QCOMPARE(DeploysWindow::window(second)->geometry(), frame);
    }
};

// Builds the application object and runs the private slots in declaration order, so
// framesAreRemembered really runs last.
QTEST_MAIN(DeploysWindowTest)
#include "DeploysWindowTest.moc"
