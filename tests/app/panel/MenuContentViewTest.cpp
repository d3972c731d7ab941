/*
 * Exercises the panel's content view through a fixture that feeds JSON from a fake server into a
 * store and a view, and through a demo panel with ready-made data. Tests drive the view by clicks,
 * key presses, searches and store changes, often call renderNow before reading state, and find
 * widgets by object name through the visible helpers. QPointer holds on sections, rows, tiles and
 * banners show whether a refresh kept a widget or rebuilt it. A URL handler installed for the
 * whole run catches links the panel opens. The screenshots test writes PNG files into the
 * configured screenshot directory.
 */
#include "DemoPanel.h"
#include "PanelFixture.h"
#include "support/Await.h"
#include "support/ManualClock.h"
#include "PanelTestHelpers.h"

#include "app/panel/AccountBadge.h"
#include "app/panel/AccountChips.h"
#include "app/panel/BannerList.h"
#include "app/panel/Chevron.h"
#include "app/panel/ClampedText.h"
#include "app/panel/DeployFailureBanner.h"
#include "app/panel/DeploysWindow.h"
#include "app/panel/ElidedLabel.h"
#include "app/panel/FavoriteTile.h"
#include "app/panel/FavoritesSection.h"
#include "app/panel/MenuContentView.h"
#include "app/panel/NoticeView.h"
#include "app/panel/PanelList.h"
#include "app/panel/RelativeTimes.h"
#include "app/panel/ServerSection.h"
#include "app/panel/SiteActions.h"
#include "app/panel/SiteRow.h"
#include "app/shell/VantryApp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace vantry;
using namespace vantry::panelTest;
using State = MenuContentView::ContentState;

namespace {

// Every server name, domain and account name the panel shows in full; the failures name what was cut.
QStringList elidedNames(MenuContentView &view)
{
    QStringList cut;
    const QStringList names{u"serverName"_qs, u"siteDomain"_qs, u"favoriteDomain"_qs};
    // Only labels with these three object names count, and only while visible within the view, so
    // a cut label in a hidden part is not reported.
    for (const ElidedLabel *label : view.findChildren<ElidedLabel *>())
        if (names.contains(label->objectName()) && label->isVisibleTo(&view) && label->isElided())
            cut << label->text();
    // A badge or chip counts as cut when it is laid out narrower than its own size hint asks.
    for (const AccountBadge *badge : view.findChildren<AccountBadge *>())
        if (badge->isVisibleTo(&view) && badge->width() < badge->sizeHint().width())
            cut << badge->text();
    for (const AccountChip *chip : view.findChildren<AccountChip *>())
        if (chip->isVisibleTo(&view) && chip->width() < chip->sizeHint().width())
            cut << chip->text();
    return cut;
}

} // namespace

class MenuContentViewTest : public QObject
{
    Q_OBJECT

    UrlCatcher m_urls;

private slots:
    void initTestCase()
    {
        // https links go to the open slot of m_urls instead of a browser, so tests can read which
        // address the panel opened.
        QDesktopServices::setUrlHandler(u"https"_qs, &m_urls, "open");
        // The screenshot directory must exist before screenshots() saves into it.
        QDir().mkpath(QStringLiteral(VANTRY_SCREENSHOT_DIR));
    }

    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(u"https"_qs); }

    // init runs before every test function and data row, so each check of m_urls sees only that
    // test's own clicks.
    void init() { m_urls.urls.clear(); }

    void noAccount()
    {
        // With no accounts, search and the updated line are hidden, refresh is disabled, and only
        // the add-account button is offered.
        PanelFixture f(QList<PloiAccount>{});
        MenuContentView &view = *f.view;
        QCOMPARE(view.contentState(), State::noAccount);
        QVERIFY(!visible(&view, u"searchField"_qs));
        QVERIFY(!visible(&view, u"updatedText"_qs));
        QVERIFY(!visible<QToolButton>(&view, u"refreshButton"_qs)->isEnabled());
        auto *button = visible<QPushButton>(&view, u"emptyStateButton"_qs);
        QVERIFY(button);
        QCOMPARE(button->text(), u"Add Ploi Account\u2026"_qs);
        // One click on the empty-state button must emit settingsRequested exactly once.
        QSignalSpy settings(&view, &MenuContentView::settingsRequested);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(settings.size(), 1);
    }

    void firstLoadThenError_data()
    {
        QTest::addColumn<int>("accountCount");
        QTest::addColumn<QString>("bannerPrefix");
        QTest::addColumn<QString>("noServersMessage");
        QTest::newRow("one account") << 1 << QString() << u"This Ploi account has no servers yet."_qs;
        QTest::newRow("two accounts") << 2 << u"Work: "_qs << u"Your Ploi accounts have no servers yet."_qs;
    }

    void firstLoadThenError()
    {
        QFETCH(int, accountCount);
        QFETCH(QString, bannerPrefix);
        QFETCH(QString, noServersMessage);
        // Account A is always present; the two-account row adds B, which changes both the empty
        // message and the banner prefix.
        QList<PloiAccount> accounts{PanelFixture::account(u"A"_qs, u"Work"_qs)};
        if (accountCount == 2)
            accounts << PanelFixture::account(u"B"_qs, u"Home"_qs);
        PanelFixture f(accounts);
        MenuContentView &view = *f.view;
        QCOMPARE(view.contentState(), State::firstLoad);
        QVERIFY(visible(&view, u"firstLoadSpinner"_qs));
        QVERIFY(!visible(&view, u"searchField"_qs));

        // Every servers request answers 401, so each account fails and the view ends in the
        // no-servers state rather than the list.
        f.ploi.on("GET", "/api/servers", FakePloiServer::json(401, QByteArray(R"({"message":"Unauthenticated."})")));
        f.refresh();
        QCOMPARE(view.contentState(), State::noServers);
        QVERIFY(!visible(&view, u"firstLoadSpinner"_qs));
        QCOMPARE(visible<QLabel>(&view, u"emptyStateMessage"_qs)->text(), noServersMessage);
        const QStringList banners = bannerTexts(&view, u"accountErrorBanner"_qs);
        // One banner per failed account. With two accounts each banner starts with the account's
        // name and a colon; with one account it is the store's message alone.
        QCOMPARE(banners.size(), accountCount);
        const QString message = f.store->errors().value(u"A"_qs);
        QVERIFY(!message.isEmpty());
        QCOMPARE(banners.first(), bannerPrefix + message);
    }

    void unreadableAccountsBanner()
    {
        PanelFixture f;
        // Writes bytes under the accounts key that the store cannot read as accounts. A second
        // store built over the same defaults then reports them as unreadable.
        f.defaults->set(ServerStore::accountsKey(), QByteArray("\0\0\0", 3));
        QVERIFY(f.defaults->sync());
        ServerStore damaged(f.tokens.get(), f.defaults.get(), f.store->makeService(), 120);
        BannerList banners(damaged);
        // The banner list is rendered on its own, without a view, which is enough to produce the
        // banner.
        banners.render();
        QCOMPARE(bannerTexts(&banners, u"unreadableAccountsBanner"_qs), QStringList{*damaged.unreadableAccounts()});
        QVERIFY(damaged.unreadableAccounts()->startsWith(u"Vantry could not read its saved accounts."_qs));
    }

    // A banner's text stays inside the panel however long its words: the path of the kept copy of a damaged
    // settings file breaks where the line ends, and no character is lost or cut.
    void longBannerTextWrapsInsideThePanel()
    {
        PanelFixture f;
        // A long folder name with no spaces forces the path to break inside a word rather than
        // between words.
        const QString folder = f.dir.filePath(u"SettingsCarriedOverFromTheOldLaptopBeforeTheMoveToTheNewOffice"_qs);
        QVERIFY(QDir().mkpath(folder));
        std::unique_ptr<UserDefaults> defaults = UserDefaults::atPath(folder + u"/defaults.conf"_qs);
        defaults->set(ServerStore::accountsKey(), QByteArray("\0\0\0", 3));
        QVERIFY(defaults->sync());
        ServerStore damaged(f.tokens.get(), defaults.get(), f.store->makeService(), 120);
        MenuContentView view(damaged, *defaults);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QWidget *banner = visible(&view, u"unreadableAccountsBanner"_qs);
        QVERIFY(banner);
        auto *text = banner->findChild<QWidget *>(u"bannerText"_qs);
        QVERIFY(text->width() >= text->minimumSizeHint().width());
        const QRect area(text->mapTo(&view, QPoint()), text->size());
        // The text's right edge must stay at least 12 pixels inside the view; the failure message
        // gives the edge it found.
        QVERIFY2(area.right() < view.width() - 12, qPrintable(QString::number(area.right())));
        auto *wrapped = qobject_cast<ClampedText *>(text);
        QVERIFY(wrapped);
        QVERIFY(wrapped->text().contains(folder));
        const QStringList lines = wrapped->lines();
        QVERIFY(lines.size() >= 3);
        for (const QString &line : lines)
            QVERIFY2(wrapped->fontMetrics().horizontalAdvance(line) <= wrapped->width(), qPrintable(line));
        // Spaces are removed from both sides, so every other character must survive while the
        // spaces dropped at line breaks are allowed to go.
        QCOMPARE(lines.join(QString()).remove(u' '), QString(wrapped->text()).remove(u' '));
    }

    void serverStatusBanners_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("banner");
        // Unreachable gets its own sentence, while failed creation and build read as name, colon
        // and status. Active, rebooting and an unknown status raise no banner.
        QTest::newRow("unreachable") << u"unreachable"_qs << u"Ploi cannot reach web-1."_qs;
        QTest::newRow("creation failed") << u"creating-failed"_qs << u"web-1: Creation failed"_qs;
        QTest::newRow("build failed") << u"building-failed"_qs << u"web-1: Build failed"_qs;
        QTest::newRow("active") << u"active"_qs << QString();
        QTest::newRow("rebooting") << u"rebooting"_qs << QString();
        QTest::newRow("unknown text") << u"melting"_qs << QString();
    }

    void serverStatusBanners()
    {
        QFETCH(QString, status);
        QFETCH(QString, banner);
        PanelFixture f;
        // One server with the row's status and no sites, so any banner comes from the status
        // alone.
        f.serve(u"A"_qs, array({PanelFixture::server(1, u"web-1"_qs, status)}), {});
        f.refresh();
        QCOMPARE(bannerTexts(f.view.get(), u"serverStatusBanner"_qs),
                 banner.isEmpty() ? QStringList() : QStringList{banner});
    }

    void search()
    {
        PanelFixture f;
        f.serve(u"A"_qs, array({PanelFixture::server(1, u"web-1"_qs), PanelFixture::server(2, u"db-1"_qs)}),
                {{1, array({PanelFixture::site(11, 1, u"shop.example.com"_qs)})}});
        f.refresh();
        MenuContentView &view = *f.view;
        QCOMPARE(view.contentState(), State::list);
        auto *field = visible<QLineEdit>(&view, u"searchField"_qs);
        QVERIFY(field);
        QCOMPARE(field->placeholderText(), u"Search servers and sites"_qs);
        QVERIFY(!visible(&view, u"clearSearchButton"_qs));

        // A query matching nothing switches to the noMatch state, whose text quotes the query in
        // curly quotes.
        QTest::keyClicks(field, u"nothing"_qs);
        view.renderNow();
        QCOMPARE(view.contentState(), State::noMatch);
        QCOMPARE(visible<QLabel>(&view, u"noMatchText"_qs)->text(), u"No servers or sites match \u201Cnothing\u201D"_qs);
        // Escape clears a search; only with the search empty does it close the panel.
        QSignalSpy closing(&view, &MenuContentView::closeRequested);
        QTest::keyClick(field, Qt::Key_Escape);
        view.renderNow();
        QCOMPARE(field->text(), QString());
        QCOMPARE(view.contentState(), State::list);
        QCOMPARE(closing.count(), 0);
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(closing.count(), 1);

        // Blanks count as a search for the panel (sections open) while the store matches everything.
        f.view->list()->section(1)->toggleExpandedAnimated();
        QVERIFY(!f.view->list()->section(1)->showsSites());
        QTest::keyClicks(field, u"  "_qs);
        view.renderNow();
        QCOMPARE(view.contentState(), State::list);
        QVERIFY(f.view->list()->section(1)->showsSites());
        QVERIFY(f.view->list()->section(1)->chevron()->isTurned());
        // Section 2 stays although it has no sites, because the store matches everything for a
        // blank query.
        QVERIFY(f.view->list()->section(2));
        auto *clear = visible<QToolButton>(&view, u"clearSearchButton"_qs);
        QVERIFY(clear);
        QCOMPARE(clear->toolTip(), u"Clear search"_qs);
        QTest::mouseClick(clear, Qt::LeftButton);
        view.renderNow();
        QCOMPARE(field->text(), QString());
        QVERIFY(!visible(&view, u"clearSearchButton"_qs));
        // The collapsed flag survived the search.
        QVERIFY(!f.view->list()->section(1)->showsSites());
        QVERIFY(!f.view->list()->section(1)->chevron()->isTurned());
    }

    // A search that leaves a section's sites as they were keeps the section and opens it in place.
    void searchKeepsUnchangedSections()
    {
        PanelFixture f;
        f.serve(u"A"_qs, array({PanelFixture::server(1, u"web-1"_qs)}),
                {{1, array({PanelFixture::site(11, 1, u"shop.example.com"_qs),
                            PanelFixture::site(12, 1, u"blog.example.com"_qs)})}});
        f.refresh();
        // A QPointer turns null if its section is deleted, so the comparisons below tell a kept
        // section from a rebuilt one with the same id.
        QPointer<ServerSection> section = f.view->list()->section(1);
        section->toggleExpandedAnimated();
        QVERIFY(!section->showsSites());
        auto *field = visible<QLineEdit>(f.view.get(), u"searchField"_qs);
        QTest::keyClicks(field, u"example"_qs);
        f.view->renderNow();
        // Both site domains contain "example", so the sites are unchanged and the same section
        // object simply opens.
        QCOMPARE(f.view->list()->section(1), section.data());
        QVERIFY(section->showsSites());
        field->clear();
        f.view->renderNow();
        QCOMPARE(f.view->list()->section(1), section.data());
        QVERIFY(!section->showsSites());
    }

    void chipsAndBadges()
    {
        PanelFixture f(QList<PloiAccount>{PanelFixture::account(u"A"_qs, u"Work"_qs), PanelFixture::account(u"B"_qs, u"Home"_qs)});
        f.serve(u"A"_qs, array({PanelFixture::server(1, u"web-1"_qs)}), {});
        f.serve(u"B"_qs, array({PanelFixture::server(2, u"home-1"_qs)}), {});
        f.refresh();
        MenuContentView &view = *f.view;
        auto *chips = visible<AccountChips>(&view, u"accountChips"_qs);
        QVERIFY(chips);
        QVERIFY(f.view->list()->section(1)->findChild<QWidget *>(u"accountBadge"_qs));

        // The chip at index 2 is account B's, as the filter check below confirms. Filtering to one
        // account hides A's section and drops badges from B's.
        QTest::mouseClick(chips->chips().at(2), Qt::LeftButton);
        view.renderNow();
        QCOMPARE(view.accountFilter(), std::optional<QString>(u"B"_qs));
        QVERIFY(!f.view->list()->section(1));
        QVERIFY(f.view->list()->section(2));
        QVERIFY(!f.view->list()->section(2)->findChild<QWidget *>(u"accountBadge"_qs));

        // The chosen account goes away: everything shows again, no chip is chosen, badges return.
        test::await(f.store->removeAccount(u"B"_qs));
        f.store->rebuildServers();
        f.serve(u"A"_qs, array({PanelFixture::server(1, u"web-1"_qs)}), {});
        f.refresh();
        QCOMPARE(view.effectiveAccountFilter(), std::nullopt);
        QVERIFY(f.view->list()->section(1));
        // Chips appear only with more than one account.
        QVERIFY(!visible(&view, u"accountChips"_qs)); // one account left: no chips
    }

    void chipSelectionFallsBackWhenAccountVanishes()
    {
        // Three accounts, but only A and B are served servers. With B gone two accounts remain, so
        // the chips still show.
        PanelFixture f(QList<PloiAccount>{PanelFixture::account(u"A"_qs, u"Work"_qs), PanelFixture::account(u"B"_qs, u"Home"_qs),
                        PanelFixture::account(u"C"_qs, u"Side"_qs)});
        f.serve(u"A"_qs, array({PanelFixture::server(1, u"web-1"_qs)}), {});
        f.serve(u"B"_qs, array({PanelFixture::server(2, u"home-1"_qs)}), {});
        f.refresh();
        f.view->setAccountFilter(u"B"_qs);
        f.view->renderNow();
        QVERIFY(!f.view->list()->section(1));
        test::await(f.store->removeAccount(u"B"_qs));
        f.view->renderNow();
        // With its account gone the effective filter falls back to none. A's section returns with
        // its badge, and no chip stays selected.
        QCOMPARE(f.view->effectiveAccountFilter(), std::nullopt);
        QVERIFY(f.view->list()->section(1));
        QVERIFY(f.view->list()->section(1)->findChild<QWidget *>(u"accountBadge"_qs));
        for (AccountChip *chip : visible<AccountChips>(f.view.get(), u"accountChips"_qs)->chips())
            QVERIFY(!chip->isSelected());
    }

    void deployFailureDetail_data()
    {
        QTest::addColumn<bool>("withDeployment");
        QTest::addColumn<bool>("withExcerpt");
        QTest::addColumn<bool>("serverListed");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<int>("excerptLines");
        // Everything present: server name, age, source and a full-log link, plus one ClampedText
        // per excerpt line, three in all.
        QTest::newRow("everything") << true << true << true
                                    << u"web-1 \u00B7 3 hours ago \u00B7 via GitHub \u00B7 Show full log"_qs << 3;
        QTest::newRow("bare") << false << false << true << u"web-1 \u00B7 Show log"_qs << 0;
        QTest::newRow("bare, server gone") << false << false << false << u"Show log"_qs << 0;
    }

    void deployFailureDetail()
    {
        QFETCH(bool, withDeployment);
        QFETCH(bool, withExcerpt);
        QFETCH(bool, serverListed);
        QFETCH(QString, detail);
        QFETCH(int, excerptLines);
        PanelFixture f;
        // Serving the server under id 2 while the site's serverID is 1 leaves the site's server
        // unknown, which drops the name from the detail line.
        f.serve(u"A"_qs, array({PanelFixture::server(serverListed ? 1 : 2, u"web-1"_qs)}), {});
        f.refresh();
        const QDateTime now = QDateTime::currentDateTime();
        DeployFailure failure{.site = Site{.id = 11, .serverID = 1, .domain = u"shop.example.com"_qs,
                                           .status = SiteStatus::deployFailed}};
        if (withDeployment)
            failure.deployment = Deployment{.id = u"77"_qs, .source = u"GitHub"_qs, .createdAt = now.addSecs(-3 * 3600 - 5)};
        if (withExcerpt)
            failure.excerpt = LogExcerpt{.lines = {u"npm ERR! missing script"_qs, u"line two"_qs, u"line three"_qs}};
        DeployFailureBanner banner(*f.store, failure);
        // detailLine takes the time as an argument, so the test's own now gives a fixed age.
        QCOMPARE(banner.detailLine(now), detail);
        QCOMPARE(banner.findChildren<ClampedText *>(u"excerptLine"_qs).size(), excerptLines);
        QCOMPARE(
            banner.findChild<ClampedText *>(u"deployFailureTitle"_qs)->text(), u"Deploy failed: shop.example.com"_qs);
        QCOMPARE(banner.backgroundOpacity(), 0.12);
    }

    // A log line too long for the banner breaks between words onto a second line, the rest cut with an ellipsis.
    void excerptLinesBreakBetweenWords()
    {
        PanelFixture f;
        const QString line = u"SQLSTATE[42S21]: Column already exists: 1060 Duplicate column name 'discount' in "
                             "table 'orders' of the shop's database"_qs;
        DeployFailureBanner banner(*f.store, DeployFailure{.site = Site{.id = 11, .serverID = 1,
                                                                         .domain = u"shop.example.com"_qs},
                                                           .excerpt = LogExcerpt{.lines = {line}}});
        // At the panel's width this line does not fit on one line, so it wraps.
        banner.setFixedWidth(MenuContentView::panelWidth());
        banner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&banner));
        const QStringList shown = banner.findChild<ClampedText *>(u"excerptLine"_qs)->lines();
        // The excerpt is shown in at most two lines; the rest is cut.
        QCOMPARE(shown.size(), 2);
        // The first line must end at a word boundary, so in the full text it is followed by a
        // space.
        QVERIFY2(line.startsWith(shown[0] + u' '), qPrintable(shown[0]));
        QVERIFY2(shown[1].endsWith(u'\u2026'), qPrintable(shown[1]));
        // shown[0].size() + 1 skips the space at the break. The second line without its ellipsis
        // must continue the text from there.
        QVERIFY(line.mid(shown[0].size() + 1).startsWith(shown[1].chopped(1)));
    }

    // A control character in a log line hides nothing: U+009C, which Qt's eliding takes for the end of a shorter
    // variant of the text, is drawn as a stand-in, and the words after it stay, cut with an ellipsis.
    void controlCharactersInExcerptLinesHideNothing()
    {
        PanelFixture f;
        const QString first = u"SQLSTATE[42S21]: Column already exists:"_qs;
        const QString line = first + u" 1060\u009C Duplicate column name 'discount' in table 'orders'"_qs;
        DeployFailureBanner banner(*f.store,
            DeployFailure { .site = Site { .id = 11, .serverID = 1, .domain = u"shop.example.com"_qs },
                .excerpt = LogExcerpt { .lines = { line } } });
        const auto *excerpt = banner.findChild<ClampedText *>(u"excerptLine"_qs);

        // Wide enough for the first words only: the rest goes onto the second line, which is elided.
        const int width = QFontMetrics(excerpt->font()).horizontalAdvance(first) + 2;
        // wrap is called directly with a limit of two lines, independent of the banner's own
        // width.
        const QStringList shown = ClampedText::wrap(excerpt->text(), excerpt->font(), width, 2);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0], first);
        // The control character comes out as U+FFFD, and the words after it are still there.
        QVERIFY2(shown[1].startsWith(u"1060\uFFFD Dup"_qs), qPrintable(shown[1]));
        QVERIFY2(shown[1].endsWith(u'\u2026'), qPrintable(shown[1]));
        // The tooltip shows the text without the raw U+009C as well.
        QVERIFY(!excerpt->toolTip().contains(QChar(0x9C)));
    }

    void failedSiteRaisesABanner()
    {
        PanelFixture f;
        f.serve(u"A"_qs, array({PanelFixture::server(1, u"web-1"_qs)}),
                {{1, array({PanelFixture::site(11, 1, u"shop.example.com"_qs, u"deploy-failed"_qs)})}});
        f.refresh();
        // Failed deploys arrive after the refresh, so the test waits up to 15 seconds for the
        // store to list one.
        QTRY_VERIFY_WITH_TIMEOUT(!f.store->failedDeploys().isEmpty(), 15000);
        f.view->renderNow();
        auto *banner = visible<DeployFailureBanner>(f.view.get(), u"deployFailureBanner"_qs);
        QVERIFY(banner);
        QCOMPARE(banner->failure().site.id, 11);
        QCOMPARE(banner->toolTip(), u"Show the deploy log"_qs);
        QTest::mouseClick(banner, Qt::LeftButton);
        // Clicking the banner opens the deploy window for site 11.
        QVERIFY(DeploysWindow::window(11));
        // Let the window's own loading finish while the fake Ploi is still there.
        QTRY_VERIFY_WITH_TIMEOUT(f.ploi.requestCount("GET", "/api/servers/1/sites/11/deployments") >= 1, 15000);
        QTest::qWait(300);
        DeploysWindow::window(11)->hide();
        // Clicking does not remove the banner.
        f.view->renderNow();
        QVERIFY(visible<DeployFailureBanner>(f.view.get(), u"deployFailureBanner"_qs));
    }

    // Rows are built once and kept, but their words move on: at every store change, each time the panel shows, and
    // at least once a minute while it is on screen.
    void relativeTimesStayCurrent()
    {
        // The manual clock makes every "ago" depend only on advance calls, never on the real time.
        auto clock = std::make_shared<ManualClock>();
        PanelFixture f({PanelFixture::account(u"A"_qs, u"Work"_qs)}, clock);
        const QString deployed = clock->now().addSecs(-18 * 60).toString(Qt::ISODate);
        QJsonObject shop = PanelFixture::site(11, 1, u"shop.example.com"_qs);
        shop.insert(u"last_deploy_at"_qs, deployed);
        // Blog failed, so it raises the banner whose detail is checked; shop is made a favourite
        // for the tile.
        QJsonObject blog = PanelFixture::site(12, 1, u"blog.example.com"_qs, u"deploy-failed"_qs);
        blog.insert(u"last_deploy_at"_qs, deployed);
        f.serve(u"A"_qs, array({PanelFixture::server(1, u"web-1"_qs)}), {{1, array({shop, blog})}});
        f.refresh();
        QTRY_VERIFY_WITH_TIMEOUT(!f.store->failedDeploys().isEmpty(), 15000);
        f.addFavorite(11);
        f.view->show();

        // Site 11's row is picked by id. These QPointers show below whether the refresh rebuilt
        // the widgets.
        QPointer<SiteRow> row;
        for (SiteRow *each : f.view->findChildren<SiteRow *>())
            if (each->site().id == 11)
                row = each;
        QPointer<FavoriteTile> tile = f.view->findChild<FavoriteTile *>();
        QPointer<DeployFailureBanner> banner = f.view->findChild<DeployFailureBanner *>();
        QVERIFY(row && tile && banner);
        const auto texts = [&] {
            return QStringList{f.view->findChild<QLabel *>(u"updatedText"_qs)->text(),
                               row->findChild<ElidedLabel *>(u"siteSubtitle"_qs)->text(),
                               tile->findChild<ElidedLabel *>(u"favoriteSubtitle"_qs)->text(),
                               banner->findChild<QLabel *>(u"deployFailureDetail"_qs)->text()};
        };
        // Each text is 18 minutes after the deploy time, and "Updated now" because the refresh
        // just happened.
        QCOMPARE(texts(), (QStringList{u"Updated now"_qs, u"Active · deployed 18 minutes ago"_qs,
                                       u"web-1 · deployed 18 minutes ago"_qs, u"web-1 · 18 minutes ago · Show log"_qs}));

        // The timer that ticks while the panel is on screen.
        RelativeTimes *times = f.view->findChild<RelativeTimes *>();
        QVERIFY(times->timer().isActive());
        QVERIFY(times->timer().intervalAsDuration() <= std::chrono::minutes(1));
        clock->advance(5 * 60);
        // Emitting the timer's timeout directly stands in for waiting up to a minute; 18 + 5 gives
        // 23 minutes.
        QMetaObject::invokeMethod(&times->timer(), "timeout");
        QCOMPARE(texts(), (QStringList{u"Updated 5 minutes ago"_qs, u"Active · deployed 23 minutes ago"_qs,
                                       u"web-1 · deployed 23 minutes ago"_qs, u"web-1 · 23 minutes ago · Show log"_qs}));

        // A refresh that changes nothing the rows show: the same rows, with current words.
        clock->advance(60 * 60);
        // Sixty more minutes: 83 minutes reads "1 hour ago", and the new refresh resets "Updated"
        // to now.
        f.refresh();
        // All three pointers still set means the refresh kept the widgets and only their words
        // changed.
        QVERIFY(row && tile && banner);
        QCOMPARE(texts(), (QStringList{u"Updated now"_qs, u"Active · deployed 1 hour ago"_qs,
                                       u"web-1 · deployed 1 hour ago"_qs, u"web-1 · 1 hour ago · Show log"_qs}));

        // Hidden, the panel does not tick; shown again, it is current at once.
        f.view->hide();
        QVERIFY(!times->timer().isActive());
        // Two hours pass while hidden. The deploy is then 203 minutes old ("3 hours ago") and the
        // refresh 120 ("2 hours ago"), and showing updates them without a tick.
        clock->advance(2 * 60 * 60);
        f.view->show();
        QVERIFY(times->timer().isActive());
        QCOMPARE(texts(), (QStringList{u"Updated 2 hours ago"_qs, u"Active · deployed 3 hours ago"_qs,
                                       u"web-1 · deployed 3 hours ago"_qs, u"web-1 · 3 hours ago · Show log"_qs}));
    }

    // A refresh that changes nothing a section shows keeps the section (and any menu or alert it has open).
    void unchangedSectionsSurviveARefresh()
    {
        PanelFixture f;
        f.serve(u"A"_qs, array({PanelFixture::server(1, u"web-1"_qs), PanelFixture::server(2, u"web-2"_qs)}),
                {{1, array({PanelFixture::site(11, 1, u"shop.example.com"_qs)})}});
        f.refresh();
        QPointer<ServerSection> first = f.view->list()->section(1);
        QPointer<ServerSection> second = f.view->list()->section(2);
        // Only server 2's status changes, so section 1 must be kept and section 2 rebuilt.
        f.serve(u"A"_qs, array({PanelFixture::server(1, u"web-1"_qs), PanelFixture::server(2, u"web-2"_qs, u"rebooting"_qs)}),
                {{1, array({PanelFixture::site(11, 1, u"shop.example.com"_qs)})}});
        f.refresh();
        // Lets queued work from the refresh run before the sections are compared.
        QApplication::processEvents();
        QCOMPARE(f.view->list()->section(1), first.data());
        QVERIFY(first);
        // If the old section 2 was deleted, second.data() is null and still differs from the new
        // section.
        QVERIFY(f.view->list()->section(2) != second.data());
    }

    void listGrowsThenScrolls()
    {
        PanelFixture f;
        QJsonArray servers;
        for (int i = 1; i <= 40; ++i)
            servers.append(PanelFixture::server(i, u"web-%1"_qs.arg(i, 2, 10, QLatin1Char('0'))));
        f.serve(u"A"_qs, array({PanelFixture::server(1, u"web-01"_qs)}), {});
        f.refresh();
        // With one server the column is shorter than the list's cap.
        const int small = f.view->column()->height();
        QVERIFY(small < PanelList::maximumHeight);
        f.serve(u"A"_qs, servers, {});
        f.refresh();
        // With forty servers the column stops at the cap while the content is taller, so it must
        // scroll.
        QCOMPARE(f.view->column()->height(), PanelList::maximumHeight);
        QVERIFY(f.view->list()->contentHeight() > PanelList::maximumHeight);
        // Only what is in view is built.
        QVERIFY(f.view->list()->builtSectionCount() < 40);
        QVERIFY(!f.view->list()->section(40));
        // The view is shown first so that scrollToServer has a laid-out, exposed list to scroll.
        f.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.view.get()));
        f.view->list()->scrollToServer(40);
        QVERIFY(f.view->list()->section(40));
    }

    void footer()
    {
        PanelFixture f;
        MenuContentView &view = *f.view;
        QSignalSpy settings(&view, &MenuContentView::settingsRequested);
        QSignalSpy quit(&view, &MenuContentView::quitRequested);
        // m_urls catches the dashboard link instead of a browser opening it.
        QTest::mouseClick(visible(&view, u"dashboardRow"_qs), Qt::LeftButton);
        QCOMPARE(m_urls.urls, QList<QUrl>{QUrl(u"https://ploi.io/panel"_qs)});
        QTest::mouseClick(visible(&view, u"settingsRow"_qs), Qt::LeftButton);
        QCOMPARE(settings.size(), 1);
        view.show();
        // The Ctrl+Q shortcut reaches the view only once its window is active.
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QTest::keyClick(&view, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(quit.size(), 1);
    }

    // On a 1280 × 800 screen the demo's panel stays on the screen: header, search row and footer in view, the
    // list and the banners giving way.
    void demoPanelFitsTheScreen()
    {
        DemoPanel demo;
        MenuContentView &view = demo.view;
        // The test takes the screen as 800 pixels high; the panel may use that less one screen
        // margin above and one below.
        const int room = 800 - 2 * MenuContentView::screenMargin;
        QCOMPARE(view.maximumPanelHeight(), room);
        const QStringList parts{u"header"_qs, u"searchField"_qs, u"dashboardRow"_qs, u"settingsRow"_qs,
                                u"quitRow"_qs};
        QVERIFY2(view.height() <= room, qPrintable(QString::number(view.height())));
        for (const QString &name : parts)
            QVERIFY2(inView(&view, name), qPrintable(name));
        QTest::mouseClick(visible(&view, u"dashboardRow"_qs), Qt::LeftButton);
        QCOMPARE(m_urls.urls, QList<QUrl>{QUrl(u"https://ploi.io/panel"_qs)});

        // Favourites make the list longer than the room left: it scrolls, and the footer stays.
        favoriteEverySite(demo.app.store());
        view.renderNow();
        // The column's scroll bar shows up after layout, hence the retrying check.
        QTRY_VERIFY(view.column()->verticalScrollBar()->isVisible());
        QVERIFY2(view.height() <= room, qPrintable(QString::number(view.height())));
        for (const QString &name : parts)
            QVERIFY2(inView(&view, name), qPrintable(name));
    }

    // At 96 DPI the design's sizes leave room for every name the demo shows, with the list's scrollbar and without.
    void demoNamesAreNotCut()
    {
        DemoPanel demo;
        MenuContentView &view = demo.view;
        // The scroll area shows or hides its bar in a queued call.
        QApplication::processEvents();
        // The failure message lists every cut name, joined by commas.
        QVERIFY2(elidedNames(view).isEmpty(), qPrintable(elidedNames(view).join(u", "_qs)));

        favoriteEverySite(demo.app.store());
        view.renderNow();
        QTRY_VERIFY(view.column()->verticalScrollBar()->isVisible());
        // Scrolls to each server in turn, because the list builds only what is in view. Every
        // section is then built and checked with the bar showing.
        for (const Server &server : demo.app.store().servers()) {
            view.list()->scrollToServer(server.id);
            QApplication::processEvents();
            QVERIFY2(elidedNames(view).isEmpty(), qPrintable(elidedNames(view).join(u", "_qs)));
        }
        // Back at the top, the first rows are checked again now that the bar is visible.
        view.column()->verticalScrollBar()->setValue(0);
        QApplication::processEvents();
        QVERIFY2(elidedNames(view).isEmpty(), qPrintable(elidedNames(view).join(u", "_qs)));
    }

    // The rows keep their place when the panel starts to scroll (a notice line or more favourites take the room): the
    // list keeps the scroll bar's width free, so no button moves under the pointer or lies under the bar.
    void rowsStayPutWhenTheColumnScrolls()
    {
        DemoPanel demo;
        MenuContentView &view = demo.view;
        // One server's section is short enough not to scroll, whatever the desktop's font.
        const Server &first = demo.app.store().servers().first();
        // Searching for the first server's name leaves just its section, short enough that the
        // column does not scroll.
        QTest::keyClicks(visible<QLineEdit>(&view, u"searchField"_qs), first.name);
        view.renderNow();
        QTRY_VERIFY(!shownScrollBar(&view));
        // The horizontal place of each row's trailing buttons, by server and site.
        const auto buttons = [&view] {
            // Maps "server <id>" to the section's actions button and "site <id>" to a row's
            // actions, each as its x in view coordinates and its width.
            QMap<QString, std::pair<int, int>> placed;
            for (const ServerSection *section : view.findChildren<ServerSection *>()) {
                if (!section->isVisibleTo(&view))
                    continue;
                const QWidget *menu = section->findChild<QWidget *>(u"serverActionsButton"_qs);
                placed.insert(u"server "_qs + QString::number(section->server().id),
                    { menu->mapTo(&view, QPoint()).x(), menu->width() });
                for (const SiteRow *row : section->findChildren<SiteRow *>()) {
                    const QWidget *actions = row->findChild<QWidget *>(u"siteActions"_qs);
                    placed.insert(u"site "_qs + QString::number(row->site().id),
                        { actions->mapTo(&view, QPoint()).x(), actions->width() });
                }
            }
            return placed;
        };
        const QMap<QString, std::pair<int, int>> before = buttons();
        // At least the server's button and one site row, so the comparison below is not empty.
        QVERIFY(before.size() >= 2);

        // Clearing the query and favouriting every site makes the column scroll.
        view.clearQuery();
        favoriteEverySite(demo.app.store());
        view.renderNow();
        QTRY_VERIFY(shownScrollBar(&view));
        const int barLeft = shownScrollBar(&view)->mapTo(&view, QPoint()).x();
        const QMap<QString, std::pair<int, int>> after = buttons();
        int compared = 0;
        for (auto it = after.begin(); it != after.end(); ++it) {
            // Sections and rows built only after the change have no earlier place to compare.
            if (!before.contains(it.key()))
                continue;
            ++compared;
            QCOMPARE(it.value(), before.value(it.key()));
            // Each button's right edge, x plus width, must lie at or left of the scroll bar's left
            // edge.
            QVERIFY2(it.value().first + it.value().second <= barLeft, qPrintable(it.key()));
        }
        // Guards against passing only because no key was shared between the two layouts.
        QVERIFY(compared >= 2);
    }

    void screenshots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void screenshots()
    {
        QFETCH(bool, dark);
        // The palette is saved so the dark run can put it back for later tests.
        const QPalette original = QApplication::palette();
        if (dark)
            QApplication::setPalette(darkPalette());
        const QString suffix = dark ? u"-dark.png"_qs : u"-light.png"_qs;
        const QString dir = QStringLiteral(VANTRY_SCREENSHOT_DIR) + u'/';
        // Shows the view, waits for exposure, renders and lets queued layout run before grabbing,
        // so the image holds the finished panel. Files are named after the view with -light.png or
        // -dark.png.
        auto shoot = [&dir, &suffix](MenuContentView &view, const QString &name) {
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            view.renderNow();
            QApplication::processEvents();
            QVERIFY(view.grab().save(dir + name + suffix));
        };
        {
            // Each inner scope destroys its panel before the next one is shot.
            DemoPanel demo;
            shoot(demo.view, u"demo"_qs);
        }
        {
            PanelFixture empty(QList<PloiAccount>{});
            shoot(*empty.view, u"no-account"_qs);
        }
        PanelFixture f(QList<PloiAccount>{PanelFixture::account(u"A"_qs, u"Work"_qs),
                        PanelFixture::account(u"B"_qs, u"Agency"_qs, AccountColor::purple)});
        // A site with a PHP version, quick deploy on and a deploy two hours (7200 seconds) ago, so
        // those marks appear in the shot.
        QJsonObject marked = PanelFixture::site(13, 1, u"api.example.com"_qs);
        marked.insert(u"php_version"_qs, u"8.3"_qs);
        marked.insert(u"quick_deploy"_qs, true);
        marked.insert(u"last_deploy_at"_qs, QDateTime::currentDateTimeUtc().addSecs(-7200).toString(Qt::ISODate));
        // Account A has a healthy server with a failed and a marked site, and an unreachable
        // server with one site. Account B, purple, has a server with one deploying site.
        f.serve(u"A"_qs,
                array({PanelFixture::server(1, u"web-1"_qs),
                       PanelFixture::server(2, u"legacy-box"_qs, u"unreachable"_qs, u"198.51.100.4"_qs)}),
                {{1, array({PanelFixture::site(11, 1, u"shop.example.com"_qs),
                            PanelFixture::site(12, 1, u"blog.example.com"_qs, u"deploy-failed"_qs), marked})},
                 {2, array({PanelFixture::site(21, 2, u"old.example.com"_qs, u"active"_qs, false)})}});
        f.serve(u"B"_qs, array({PanelFixture::server(3, u"client-app"_qs, u"active"_qs, u"192.0.2.7"_qs,
                                                     u"postgresql"_qs)}),
                {{3, array({PanelFixture::site(31, 3, u"client.example.org"_qs, u"deploying"_qs)})}});
        f.refresh();
        QTest::qWait(200);
        // Two favourites, so the tiles appear in the list shot.
        f.addFavorite(11);
        f.addFavorite(13);
        shoot(*f.view, u"list"_qs);
        // Every section fits the panel's width, and the list is as tall as its content allows.
        QCOMPARE(f.view->width(), MenuContentView::panelWidth());
        // The list takes exactly its size hint, no taller and no shorter.
        QCOMPARE(f.view->list()->height(), f.view->list()->sizeHint().height());
        QTest::keyClicks(visible<QLineEdit>(f.view.get(), u"searchField"_qs), u"zzz"_qs);
        shoot(*f.view, u"no-match"_qs);
        // Restored only here, at the end of the function, after both the list and no-match shots.
        QApplication::setPalette(original);
    }
};

QTEST_MAIN(MenuContentViewTest)
#include "MenuContentViewTest.moc"
