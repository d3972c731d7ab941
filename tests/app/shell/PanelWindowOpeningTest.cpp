// When the window without a tray opens: once the first refresh pass has brought the listing or its errors, or after
// the wait for it runs out, and at its final size. Ploi stands in as the demo data answering after a set delay.

#include "app/panel/MenuContentView.h"
#include "app/shell/TrayItem.h"
#include "kit/ploi/DemoPloiService.h"
#include "kit/ploi/PloiAPIError.h"
#include "kit/store/InMemoryTokenStore.h"
#include "kit/store/ServerStore.h"
#include "platform/UserDefaults.h"
#include "support/SleepClock.h"
#include "support/WindowSettling.h"

#include <QApplication>
#include <QCoroTimer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace vantry;

namespace {

// How one account's server list is answered.
struct Answer
{
    // Milliseconds after the request; negative: not while the test looks.
    int afterMs = 0;
    bool fails = false;
};

// What the window waits for before it opens without its listing (TrayItem.cpp).
constexpr int listingWaitMs = 1500;
// Opened by the pass's end, the window shows on the next event-loop round or so: between the two the test's thread
// only works or waits for a processor, however long a busy machine makes that take, and sleeps a few milliseconds at
// most (in QTest's waits). A window held back to the end of the wait sleeps until its timer fires, 900 ms or more
// after the pass has ended in every row on an idle machine (the last listing is in by 600 ms).
constexpr qint64 sleptBeforeOpeningMs = 300;

// Ploi for one account: the server list comes after the account's delay, the rest of the listing at once from the
// demo data. Each delay is a timer under `pending`, so the test can give every withheld answer before it ends.
class DelayedPloi : public PloiService
{
public:
    DelayedPloi(std::shared_ptr<DemoPloiService> demo, Answer answer, QObject *pending)
        : m_demo(std::move(demo))
        , m_answer(answer)
        , m_pending(pending)
    {
    }

    QCoro::Task<QList<Server>> servers(std::stop_token stop) override
    {
        auto *timer = new QTimer(m_pending);
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        timer->start(m_answer.afterMs < 0 ? 3600 * 1000 : m_answer.afterMs);
        co_await *timer;
        timer->deleteLater();
        if (m_answer.fails)
            throw PloiAPIError::makeUnauthorized();
        co_return co_await m_demo->servers(stop);
    }
    QCoro::Task<QList<Site>> sites(qint64 serverID, std::stop_token stop) override
    {
        return m_demo->sites(serverID, stop);
    }
    QCoro::Task<DeployStart> deploy(qint64 serverID, qint64 siteID) override
    {
        return m_demo->deploy(serverID, siteID);
    }
    QCoro::Task<QString> rebootServer(qint64 serverID) override { return m_demo->rebootServer(serverID); }
    QCoro::Task<void> restartService(ServerService service, qint64 serverID) override
    {
        return m_demo->restartService(service, serverID);
    }
    QCoro::Task<QList<Deployment>> deployments(qint64 serverID, qint64 siteID, qint64 limit) override
    {
        return m_demo->deployments(serverID, siteID, limit);
    }
    QCoro::Task<Deployment> deployment(qint64 serverID, qint64 siteID, QString deploymentID) override
    {
        return m_demo->deployment(serverID, siteID, std::move(deploymentID));
    }
    QCoro::Task<QString> deployLog(qint64 serverID, qint64 siteID, QString deploymentID) override
    {
        return m_demo->deployLog(serverID, siteID, std::move(deploymentID));
    }

private:
    std::shared_ptr<DemoPloiService> m_demo;
    Answer m_answer;
    QObject *m_pending;
};

// The application at start-up without a tray: the store with its refresh loop started, the panel in a TrayItem,
// and a record of the window's opening against the first refresh pass, in milliseconds from the tray's show().
class SlowStart : public QObject
{
public:
    explicit SlowStart(const QList<Answer> &answers)
    {
        defaults = UserDefaults::atPath(dir.filePath(u"defaults.conf"_qs));
        QList<PloiAccount> accounts;
        QHash<QString, QString> tokens;
        QHash<QString, std::shared_ptr<PloiService>> services;
        for (qsizetype i = 0; i < answers.size(); ++i) {
            const QString id = u"account-%1"_qs.arg(i);
            accounts.append({ id, u"Account %1"_qs.arg(i), AccountColor::blue });
            tokens.insert(id, u"token-%1"_qs.arg(i));
            // One account lists all the demo servers; two share them out as the demo's two accounts do.
            std::optional<QSet<qint64>> servers;
            if (answers.size() > 1)
                servers = i == 0 ? QSet<qint64> { 101, 103 } : QSet<qint64> { 102 };
            auto demo = std::make_shared<DemoPloiService>(servers, 10);
            services.insert(tokens.value(id), std::make_shared<DelayedPloi>(demo, answers.at(i), &m_pending));
        }
        if (!accounts.isEmpty())
            defaults->set(ServerStore::accountsKey(), PloiAccount::encodeList(accounts));
        m_tokens = std::make_unique<InMemoryTokenStore>(tokens);
        store = std::make_unique<ServerStore>(
            m_tokens.get(), defaults.get(), [services](const QString &token) { return services.value(token); }, 120);
        connect(store.get(), &ServerStore::isRefreshingChanged, this, [this] {
            if (!store->isRefreshing() && passEndedMs < 0) {
                passEndedMs = clock.elapsedMs();
                sleptAtPassEndMs = clock.sleptMs();
            }
        });
        // As the application starts: the refresh loop first, then the panel.
        store->startAutoRefresh();
        auto *content = new MenuContentView(*store, *defaults);
        tray = std::make_unique<TrayItem>(*store, content);
        connect(tray.get(), &TrayItem::heightLimitChanged, content, &MenuContentView::setHeightLimit);
        qApp->installEventFilter(this);
    }

    // Every withheld answer is given, so the pass ends before the store goes.
    ~SlowStart() override
    {
        qApp->removeEventFilter(this);
        answerNow();
        if (!QTest::qWaitFor([this] { return !store->isRefreshing(); }, 10000))
            qWarning("The refresh pass did not end.");
        tray.reset();
        store.reset();
    }

    void show()
    {
        clock.start();
        tray->show();
    }
    // Gives every answer still withheld.
    void answerNow()
    {
        for (QTimer *timer : m_pending.findChildren<QTimer *>())
            timer->start(0);
    }
    QWidget *panel() const { return tray->panel(); }
    bool shown() const { return shownMs >= 0; }
    bool passEnded() const { return passEndedMs >= 0; }
    // Whether the window has stopped changing size.
    bool settled() const
    {
        return test::sizeSettles([this] { return panel()->size(); });
    }

    // Wall-clock time, and time the thread slept, from the tray's show().
    test::SleepClock clock;
    qint64 passEndedMs = -1;
    qint64 sleptAtPassEndMs = -1;
    qint64 shownMs = -1;
    qint64 sleptAtShowMs = -1;
    bool passEndedAtShow = false;
    int shows = 0;
    int activations = 0;
    // The window's size at its Show event, and every size it takes after.
    QList<QSize> sizes;

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<ServerStore> store;
    std::unique_ptr<TrayItem> tray;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != panel())
            return false;
        switch (event->type()) {
        case QEvent::Show:
            if (++shows == 1) {
                shownMs = clock.elapsedMs();
                sleptAtShowMs = clock.sleptMs();
                passEndedAtShow = passEnded();
                sizes = { panel()->size() };
            }
            break;
        case QEvent::Resize:
            if (shown() && sizes.constLast() != panel()->size())
                sizes.append(panel()->size());
            break;
        case QEvent::WindowActivate: ++activations; break;
        default: break;
        }
        return false;
    }

private:
    QObject m_pending;
    std::unique_ptr<InMemoryTokenStore> m_tokens;
};

enum class Opening {
    atOnce, ///< without waiting for anything
    onTheListing, ///< once the first pass has ended
    atTheLimit, ///< when the wait for the listing runs out, the listing still to come
    onSecondStart, ///< when another start asks for it, before the listing
};

} // namespace

Q_DECLARE_METATYPE(Answer)
Q_DECLARE_METATYPE(Opening)

class PanelWindowOpeningTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowOpensWithItsListing_data()
    {
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<Opening>("opening");
        QTest::addColumn<int>("secondStartMs");

        QTest::newRow("fast listing") << QList<Answer> { { 5 } } << Opening::onTheListing << -1;
        QTest::newRow("slow account") << QList<Answer> { { 400 } } << Opening::onTheListing << -1;
        QTest::newRow("two accounts") << QList<Answer> { { 150 }, { 600 } } << Opening::onTheListing << -1;
        QTest::newRow("failing account") << QList<Answer> { { 300, true } } << Opening::onTheListing << -1;
        QTest::newRow("no account") << QList<Answer> {} << Opening::atOnce << -1;
        QTest::newRow("account never answers") << QList<Answer> { { -1 } } << Opening::atTheLimit << -1;
        // Its answer is given once the user has gone to another window.
        QTest::newRow("second start during the wait") << QList<Answer> { { -1 } } << Opening::onSecondStart << 100;
    }

    // The window opens once, at the size it keeps: with the listing or the errors of the first refresh pass as soon
    // as they are in, at once without an account, at the end of the wait without an answer. Shown earlier by
    // another start of the application, it is not shown and activated again when the listing comes, which would
    // take the focus from wherever the user went meanwhile.
    void windowOpensWithItsListing()
    {
        QFETCH(QList<Answer>, answers);
        QFETCH(Opening, opening);
        QFETCH(int, secondStartMs);

        SlowStart start(answers);
        QVERIFY(!start.tray->hasTray());
        start.show();

        switch (opening) {
        case Opening::atOnce: QVERIFY2(start.shown(), "not shown at start-up"); break;
        case Opening::onTheListing: {
            QTRY_VERIFY_WITH_TIMEOUT(start.shown(), 20000);
            if (!start.passEndedAtShow) {
                // Opening without the listing is right once the wait has run out, here because a busy machine
                // made the pass outlast it: the row cannot tell then whether the listing would have opened it.
                QVERIFY2(start.shownMs >= listingWaitMs,
                    qPrintable(u"shown at %1 ms, before the first pass ended"_qs.arg(start.shownMs)));
                QSKIP("The first pass outlasted the wait for it: too busy a machine to tell.");
            }
            const qint64 slept = start.sleptAtShowMs - start.sleptAtPassEndMs;
            QVERIFY2(slept < sleptBeforeOpeningMs,
                qPrintable(u"shown at %1 ms, %2 ms after the first pass ended, having slept %3 ms of it"_qs
                        .arg(start.shownMs)
                        .arg(start.shownMs - start.passEndedMs)
                        .arg(slept)));
            break;
        }
        case Opening::atTheLimit:
            // The wait's timer is precise: it never fires early.
            QTRY_VERIFY2_WITH_TIMEOUT(start.shown(), "not shown within 20 s while its listing was awaited", 20000);
            QVERIFY2(start.shownMs >= listingWaitMs,
                qPrintable(u"shown at %1 ms, before the wait for the listing ended"_qs.arg(start.shownMs)));
            QVERIFY(!start.passEnded());
            break;
        case Opening::onSecondStart: {
            QTest::qWait(secondStartMs);
            if (start.shown() && start.shownMs >= listingWaitMs)
                QSKIP("The wait for the listing ran out before the second start: too busy a machine to tell.");
            QVERIFY2(!start.shown(), qPrintable(u"shown at %1 ms, before the listing"_qs.arg(start.shownMs)));
            start.tray->showPanel();
            QVERIFY2(start.shown(), "not shown when another start asked for it");
            QTRY_COMPARE(QApplication::activeWindow(), start.panel());

            // The user works in another window while the listing comes in.
            QWidget elsewhere;
            elsewhere.setWindowTitle(u"Elsewhere"_qs);
            elsewhere.show();
            elsewhere.activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), &elsewhere);
            const int activations = start.activations;
            start.answerNow();
            QTRY_VERIFY_WITH_TIMEOUT(start.passEnded(), 10000);
            // Past the end of the wait too, should it have been left running.
            QTest::qWait(int(std::max<qint64>(300, listingWaitMs + 300 - start.clock.elapsedMs())));
            QVERIFY2(QApplication::activeWindow() == &elsewhere && start.activations == activations,
                "the window took the focus back when its listing came");
            QCOMPARE(start.shows, 1);
            return;
        }
        }

        // Once open it keeps its size, the listing coming in or not.
        QVERIFY(start.settled());
        QVERIFY2(start.sizes.size() == 1, qPrintable(u"opened at "_qs + test::sizesText(start.sizes)));
        QCOMPARE(start.shows, 1);
    }

    // While the listing is awaited, the window is made ready to show (its native window, its style, its layout and
    // place at the size it has so far), so that once the listing is in, little more than mapping and painting is left.
    void windowIsReadiedWhileItsListingIsAwaited()
    {
        SlowStart start(QList<Answer> { { -1 } });
        start.show();
        QWidget *panel = start.panel();
        QVERIFY(!start.shown());
        QVERIFY2(panel->windowHandle() && panel->windowHandle()->handle(), "no native window yet");
        QVERIFY2(panel->testAttribute(Qt::WA_WState_Polished), "not polished yet");
        QCOMPARE(panel->size(), panel->sizeHint());
        const QRect area = panel->screen()->availableGeometry();
        QVERIFY2(area.contains(panel->frameGeometry()) && panel->frameGeometry().center().x() - area.center().x() <= 1,
            qPrintable(u"placed at %1,%2 in a work area %3 wide"_qs.arg(panel->x()).arg(panel->y()).arg(area.width())));
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    PanelWindowOpeningTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PanelWindowOpeningTest.moc"
