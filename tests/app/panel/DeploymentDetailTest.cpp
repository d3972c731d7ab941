/*
 * Tests the deploy detail pane of a site's deploys window against a fake API server, plus the
 * static text formatters behind the pane and the list rows. Each window test takes the next unused
 * site id, registers that site's one-deploy listing and, optionally, its log answer, opens the
 * window and waits for the pane before checking the log message, log view, highlight, copy button,
 * header texts and the "open in" link. One fixture serves the whole run, so windows and routes
 * from earlier tests stay around, and fresh ids keep them apart. Every https URL is routed to this
 * object so link clicks are recorded, not opened.
 */
#include "DeploysFixture.h"
#include "DrawnText.h"

#include "app/panel/ClampedText.h"
#include "app/panel/DeploymentDetail.h"
#include "app/panel/DeploymentRow.h"
#include "app/panel/DeploysView.h"
#include "app/panel/DeploysWindow.h"
#include "app/panel/LogView.h"
#include "kit/ploi/PloiAPIError.h"
#include "kit/ploi/PloiDashboard.h"
#include "platform/Pasteboard.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

// Lets std::optional<QString> serve as a QTest data column in metaLine_data.
Q_DECLARE_METATYPE(std::optional<QString>)

using namespace vantry;
using vantry::test::DeploysFixture;

namespace {

// Compared exactly against the pane's message for every status whose deploy never ran.
const QString notRunText = u"Ploi keeps a log only for deploys that ran."_qs;

// The text of the pane's "logMessage" label, but only while it is visible; an empty string means
// no message is shown, whether the label is hidden or missing.
QString logMessage(DeploymentDetail *detail)
{
    auto *label = detail->findChild<QLabel *>(u"logMessage"_qs);
    return label && label->isVisible() ? label->text() : QString();
}

} // namespace

class DeploymentDetailTest : public QObject
{
    Q_OBJECT

public:
    // URLs handed to openURL, in arrival order; openInPloi clears it before clicking so only its
    // own link is compared.
    QList<QUrl> m_opened;

public Q_SLOTS:
    // Registered by name in initTestCase, so it has to stay a slot with this signature.
    void openURL(const QUrl &url) { m_opened << url; }

private:
    // Created once in initTestCase; its store, fake server and open windows are shared by every
    // test.
    std::unique_ptr<DeploysFixture> m_fixture;
    // Starts at the first site the fixture lists.
    qint64 m_nextSite = 10;

    // Opens a fresh site's window listing just this deploy and returns its detail pane.
    DeploymentDetail *openDeploy(const QJsonObject &deployment, const std::optional<FakeResponse> &log)
    {
        // A fresh id per call, so routes registered for earlier deploys and any window still open
        // for them are never reused.
        const qint64 id = m_nextSite++;
        m_fixture->server.on("GET", DeploysFixture::deploymentsPath(id), FakePloiServer::page({ deployment }));
        // Without a log answer no log route exists for the deploy; only used where the pane should
        // never ask for one.
        if (log)
            m_fixture->server.on("GET", DeploysFixture::logPath(id, deployment.value(u"id").toString()), *log);
        // With a single deploy listed, the window selects it, which is what brings up a detail
        // pane.
        DeploysWindow::open(m_fixture->site(id), u"web-1"_qs, std::nullopt, *m_fixture->store);
        DeploysView *view = DeploysWindow::window(id)->view();
        // Returns null after 5 s without a visible pane, so the caller's QVERIFY fails rather than
        // dereferencing nothing.
        if (!QTest::qWaitFor([view] { return view->detail() && view->detail()->isVisible(); }, 5000))
            return nullptr;
        return view->detail();
    }
    int logRequests(qint64 siteID, const QString &deploymentID) const
    {
        // Counts GET requests for one deploy's log, proving whether the pane fetched it.
        return m_fixture->server.requestCount("GET", DeploysFixture::logPath(siteID, deploymentID));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Constructing the fixture waits until its account is added, before any test opens a
        // window.
        m_fixture = std::make_unique<DeploysFixture>();
        // Any https URL opened through QDesktopServices now reaches openURL instead of a browser.
        QDesktopServices::setUrlHandler(u"https"_qs, this, "openURL");
    }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(u"https"_qs); }

    // Statuses meaning the deploy did not run, including one the app does not know, which must be
    // handled the same way.
    void deploysThatDidNotRun_data()
    {
        QTest::addColumn<QString>("status");
        QTest::newRow("running") << u"deploying"_qs;
        QTest::newRow("scheduled") << u"scheduled"_qs;
        QTest::newRow("cancelled") << u"cancelled"_qs;
        QTest::newRow("unknown") << u"queued-for-later"_qs;
    }
    void deploysThatDidNotRun()
    {
        QFETCH(QString, status);
        // Read before openDeploy takes it, so this is the site openDeploy uses.
        const qint64 id = m_nextSite;
        // A log answer is registered anyway, so a zero request count shows the pane chose not to
        // ask, not that no route existed.
        DeploymentDetail *detail
            = openDeploy(DeploysFixture::deployment(u"r1"_qs, status), DeploysFixture::logAnswer(u"x"_qs));
        QVERIFY(detail);
        QCOMPARE(logMessage(detail), notRunText);
        // Gives a stray log request 100 ms to reach the fake server before counting.
        QTest::qWait(100);
        QCOMPARE(logRequests(id, u"r1"_qs), 0);
        QVERIFY(!detail->findChild<QPushButton *>(u"copyLogButton"_qs)->isVisible());
    }

    void finishedDeploys_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("highlighted"); // empty: no highlight
        // For a failed deploy the highlight runs from the SQLSTATE line to the log's end, here its
        // last three lines; a successful deploy with the same log gets none, and an empty log has
        // nothing to highlight.
        const QString failing = u"Installing\nMigrating\nSQLSTATE[42S01]: Base table already exists\n"
                                "  at Connection.php:801\nDone"_qs;
        QTest::newRow("success") << u"success"_qs << failing << QString();
        QTest::newRow("failed") << u"failed"_qs << failing
                                << u"SQLSTATE[42S01]: Base table already exists\n  at Connection.php:801\nDone"_qs;
        QTest::newRow("failed, empty log") << u"failed"_qs << QString() << QString();
    }
    void finishedDeploys()
    {
        QFETCH(QString, status);
        QFETCH(QString, log);
        QFETCH(QString, highlighted);
        // The log arrives 150 ms late, so the loading state (progress shown, copy hidden) can be
        // checked first.
        DeploymentDetail *detail
            = openDeploy(DeploysFixture::deployment(u"f1"_qs, status), DeploysFixture::logAnswer(log).withLatency(150));
        QVERIFY(detail);
        auto *copy = detail->findChild<QPushButton *>(u"copyLogButton"_qs);
        QVERIFY(!copy->isVisible()); // not while the log loads
        QVERIFY(detail->findChild<QWidget *>(u"logProgress"_qs)->isVisible());

        QTRY_VERIFY(detail->logView());
        LogView *view = detail->logView();
        QCOMPARE(view->toPlainText(), log);
        QVERIFY(view->isReadOnly());
        QVERIFY(copy->isVisible());
        // At most one extra selection: the highlighted failure.
        QCOMPARE(view->extraSelections().size(), highlighted.isEmpty() ? 0 : 1);
        if (!highlighted.isEmpty())
            QCOMPARE(view->extraSelections().first().cursor.selectedText().replace(QChar::ParagraphSeparator, u'\n'),
                highlighted);
        // A successful log stays at the top; a failed one, even an empty one, must end up
        // revealed, which may only happen after layout, hence the retry.
        if (status == u"success")
            QCOMPARE(view->verticalScrollBar()->value(), 0);
        else
            QTRY_VERIFY(view->revealed());

        // The copy button puts the whole log, not only the highlight, on the clipboard.
        QTest::mouseClick(copy, Qt::LeftButton);
        QCOMPARE(Pasteboard::string(), log);
    }

    void failedFetchShowsItsMessage()
    {
        // A 500 with an empty JSON body for the log request.
        DeploymentDetail *detail = openDeploy(
            DeploysFixture::deployment(u"e1"_qs, u"success"_qs), FakePloiServer::json(500, QByteArray("{}")));
        QVERIFY(detail);
        // The pane shows the same user message the API error type builds for a 500.
        QTRY_COMPARE(logMessage(detail), PloiAPIError::makeServer(500).userMessage());
        QVERIFY(!detail->findChild<QPushButton *>(u"copyLogButton"_qs)->isVisible());
        QVERIFY(!detail->logView());
    }

    // The deploy is listed as running, so no log is fetched; after the reload lists it as
    // finished, the same pane fetches the log exactly once.
    void deployThatFinishesAfterAReload()
    {
        const qint64 id = m_nextSite;
        DeploymentDetail *detail = openDeploy(
            DeploysFixture::deployment(u"g1"_qs, u"deploying"_qs), DeploysFixture::logAnswer(u"all good"_qs));
        QVERIFY(detail);
        // Replaces the listing route so the reload sees the deploy as finished.
        m_fixture->server.on("GET", DeploysFixture::deploymentsPath(id),
            FakePloiServer::page({ DeploysFixture::deployment(u"g1"_qs, u"success"_qs) }));
        DeploysWindow::window(id)->view()->reload();
        QTRY_VERIFY(detail->logView());
        // Reloading keeps the pane object for the still-selected deploy rather than building a new
        // one.
        QCOMPARE(DeploysWindow::window(id)->view()->detail(), detail);
        QCOMPARE(detail->logView()->toPlainText(), u"all good"_qs);
        QCOMPARE(logRequests(id, u"g1"_qs), 1);
    }

    // A message with a leading newline and a body gives its first non-empty line as both titles;
    // without one, the commit title is a placeholder and the row title falls back to the status.
    void header_data()
    {
        QTest::addColumn<QJsonObject>("deployment");
        QTest::addColumn<QString>("statusTitle");
        QTest::addColumn<QString>("commitTitle");
        QTest::addColumn<QString>("rowTitle");
        QTest::newRow("with message") << DeploysFixture::deployment(
            u"h1"_qs, u"failed"_qs, u"\nFix checkout totals\n\nDetails"_qs)
                                      << u"Failed"_qs << u"Fix checkout totals"_qs << u"Fix checkout totals"_qs;
        QTest::newRow("without message") << DeploysFixture::deployment(u"h2"_qs, u"deploying"_qs) << u"Deploying"_qs
                                         << u"No commit message"_qs << u"Deploying"_qs;
    }
    void header()
    {
        QFETCH(QJsonObject, deployment);
        QFETCH(QString, statusTitle);
        QFETCH(QString, commitTitle);
        QFETCH(QString, rowTitle);
        DeploymentDetail *detail = openDeploy(deployment, DeploysFixture::logAnswer(u"log"_qs));
        QVERIFY(detail);
        QCOMPARE(detail->findChild<QLabel *>(u"statusTitle"_qs)->text(), statusTitle);
        QCOMPARE(detail->findChild<ClampedText *>(u"commitTitle"_qs)->text(), commitTitle);
        QCOMPARE(DeploymentRow::title(detail->deployment()), rowTitle);
    }

    // A message longer than two lines ends in an ellipsis on the second, drawn whole, whatever the font.
    void longCommitTitle()
    {
        // Long enough to need more than two lines at the pane's width.
        const QString subject = u"Bring the checkout's discount rules, typography and payment gateway adapters in "
                                "line with the quarterly pricing update for every storefront"_qs;
        DeploymentDetail *detail = openDeploy(
            DeploysFixture::deployment(u"l1"_qs, u"success"_qs, subject), DeploysFixture::logAnswer(u"log"_qs));
        QVERIFY(detail);
        auto *title = detail->findChild<ClampedText *>(u"commitTitle"_qs);
        // ClampedText splits its text by width, so the test waits until it is laid out.
        QTRY_VERIFY(title->isVisible() && title->width() > 0);
        QCOMPARE(title->text(), subject);
        const QStringList lines = title->lines();
        QCOMPARE(lines.size(), 2);
        // U+2026 is the ellipsis character.
        QVERIFY2(lines.last().endsWith(u'\u2026'), qPrintable(lines.last()));
        // The widget is given at least the height its two lines need, so the second line is not
        // clipped.
        QVERIFY(title->height() >= title->heightForWidth(title->width()));
        QVERIFY(panelTest::drawnWhole(*title));
    }

    void openInPloi()
    {
        const qint64 id = m_nextSite;
        // Cancelled, so no log route is needed.
        DeploymentDetail *detail = openDeploy(DeploysFixture::deployment(u"o1"_qs, u"cancelled"_qs), std::nullopt);
        QVERIFY(detail);
        m_opened.clear();
        QTest::mouseClick(detail->findChild<QPushButton *>(u"openInPloiButton"_qs), Qt::LeftButton);
        // The link is the dashboard page for this site on the fixture's server.
        QCOMPARE(m_opened, QList<QUrl> { PloiDashboard::site(DeploysFixture::serverID, id) });
    }

    // The meta line keeps the first 12 characters of a hash ("0123456789abcdef0123" gives
    // "0123456789ab"), prefixes the source with "via" and formats the time by locale; a short hash
    // is kept whole and no fields give an empty line.
    void metaLine_data()
    {
        QTest::addColumn<std::optional<QString>>("hash");
        QTest::addColumn<std::optional<QString>>("source");
        QTest::addColumn<bool>("withTime");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("expected");
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("all") << std::optional<QString>(u"0123456789abcdef0123"_qs)
                             << std::optional<QString>(u"GitHub"_qs) << true << us
                             << u"0123456789ab · via GitHub · Dec 16, 9:05 AM"_qs;
        // Its short time format carries seconds; the meta line shows hour and minute only.
        QTest::newRow("C locale") << std::optional<QString>() << std::optional<QString>() << true << QLocale::c()
                                  << u"16 Dec, 09:05"_qs;
        QTest::newRow("short hash whole")
            << std::optional<QString>(u"abc12"_qs) << std::optional<QString>() << false << us << u"abc12"_qs;
        QTest::newRow("nothing") << std::optional<QString>() << std::optional<QString>() << false << us << QString();
    }
    void metaLine()
    {
        QFETCH(std::optional<QString>, hash);
        QFETCH(std::optional<QString>, source);
        QFETCH(bool, withTime);
        QFETCH(QLocale, locale);
        QFETCH(QString, expected);
        Deployment deployment { .id = u"m"_qs, .commitHash = hash, .source = source };
        if (withTime)
            deployment.createdAt = QDateTime(QDate(2026, 12, 16), QTime(9, 5, 30), Qt::LocalTime);
        QCOMPARE(DeploymentDetail::metaLine(deployment, locale), expected);
    }

    // The row subtitle cuts the hash to 7 characters, unlike the meta line's 12, and leads with
    // the status only for failed deploys.
    void rowSubtitle_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("expected");
        QTest::newRow("deployed: no status") << u"success"_qs << u"0123456 · GitHub · 2 hours ago"_qs;
        QTest::newRow("failed: status first") << u"failed"_qs << u"Failed · 0123456 · GitHub · 2 hours ago"_qs;
    }
    void rowSubtitle()
    {
        QFETCH(QString, status);
        QFETCH(QString, expected);
        // A fixed "now"; created two hours earlier, the deploy reads "2 hours ago".
        const QDateTime now(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);
        const Deployment deployment { .id = u"s"_qs,
            .status = DeploymentStatus::parse(status),
            .commitHash = u"0123456789"_qs,
            .source = u"GitHub"_qs,
            .createdAt = now.addSecs(-2 * 3600) };
        QCOMPARE(DeploymentRow::subtitle(deployment, now), expected);
    }
};

// Builds the application object and runs the private slots in declaration order; the moc include
// is needed because the Q_OBJECT class lives in this file.
QTEST_MAIN(DeploymentDetailTest)
#include "DeploymentDetailTest.moc"
