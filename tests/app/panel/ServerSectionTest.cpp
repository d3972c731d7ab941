/*
 * Tests a server's section in the panel, its site rows and the favourites section, each built by a
 * PanelFixture that serves a listing from a fake API server for account A and renders the view. A
 * test serves servers and sites, refreshes, and then drives the section: it builds a server or
 * site menu and compares its titles, or triggers items and checks the clipboard, the URLs caught,
 * the alerts shown or the requests the fake server received. https links go to a UrlCatcher for
 * the whole run, and its list is emptied before each test so each test sees only its own URLs. The
 * favourites tests also check the collapsed flag the section writes to the fixture's defaults.
 */
#include "PanelFixture.h"
#include "PanelTestHelpers.h"
#include "support/ManualClock.h"

#include "app/panel/AccountChips.h"
#include "app/panel/Chevron.h"
#include "app/panel/DeployFailureBanner.h"
#include "app/panel/DeploysWindow.h"
#include "app/panel/ElidedLabel.h"
#include "app/panel/FavoriteTile.h"
#include "app/panel/FavoritesSection.h"
#include "app/panel/MenuContentView.h"
#include "app/panel/NoticeView.h"
#include "app/panel/PanelList.h"
#include "app/panel/ServerSection.h"
#include "app/panel/SiteActions.h"
#include "app/panel/SiteRow.h"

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
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace vantry;
using namespace vantry::panelTest;
using State = MenuContentView::ContentState;

// m_urls is a member so it lives as long as the URL handler registered in initTestCase.
class ServerSectionTest : public QObject
{
    Q_OBJECT

    UrlCatcher m_urls;

private slots:
    void initTestCase()
    {
        // Qt calls the handler's slot by the name given here, so the name must stay that of
        // UrlCatcher's slot.
        QDesktopServices::setUrlHandler(u"https"_qs, &m_urls, "open");
    }

    // The handler is removed so https links in the rest of the process no longer reach a test
    // object.
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(u"https"_qs); }

    // init runs before every data row as well as every test, so each row starts with no caught
    // URLs.
    void init() { m_urls.urls.clear(); }

    void serverMenu_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("address and MySQL")
            << u"203.0.113.10"_qs << u"mysql"_qs
            << QStringList{u"Open in Ploi"_qs, u"Open SSH Session"_qs, u"Copy SSH Command"_qs, u"Copy IP Address"_qs,
                           u"-"_qs, u"Restart Nginx\u2026"_qs, u"Restart MySQL\u2026"_qs, u"Restart Server\u2026"_qs};
        // With no address the two SSH items and Copy IP Address are absent. A PostgreSQL server
        // offers Reload where a MySQL server offers Restart.
        QTest::newRow("no address, PostgreSQL")
            << QString() << u"postgresql"_qs
            << QStringList{u"Open in Ploi"_qs, u"-"_qs, u"Restart Nginx\u2026"_qs, u"Reload PostgreSQL\u2026"_qs,
                           u"Restart Server\u2026"_qs};
    }

    void serverMenu()
    {
        QFETCH(QString, ip);
        QFETCH(QString, database);
        QFETCH(QStringList, items);
        PanelFixture f;
        f.serve(u"A"_qs, array({PanelFixture::server(1, u"web-1"_qs, u"active"_qs, ip, database)}), {});
        f.refresh();
        // The menu is held in a unique_ptr so the test deletes it when the test ends.
        std::unique_ptr<QMenu> menu(f.view->list()->section(1)->buildMenu());
        QCOMPARE(menuItems(menu.get()), items);
        // The item opens its link through QDesktopServices, so the URL is caught in m_urls instead
        // of starting a browser. Only the end of its path is checked.
        item(menu.get(), u"Open in Ploi"_qs)->trigger();
        QCOMPARE(m_urls.urls.size(), 1);
        QVERIFY(m_urls.urls.first().path().endsWith(u"/servers/1"_qs));
    }

    void copyItems()
    {
        PanelFixture f;
        QJsonObject server = PanelFixture::server(1, u"web-1"_qs);
        // A non-default SSH port must show up as -p in the copied command.
        server.insert(u"ssh_port"_qs, 2222);
        f.serve(u"A"_qs, array({server}), {});
        f.refresh();
        std::unique_ptr<QMenu> menu(f.view->list()->section(1)->buildMenu());
        item(menu.get(), u"Copy IP Address"_qs)->trigger();
        QCOMPARE(QApplication::clipboard()->text(), u"203.0.113.10"_qs);
        item(menu.get(), u"Copy SSH Command"_qs)->trigger();
        QCOMPARE(QApplication::clipboard()->text(), u"ssh -p 2222 ploi@203.0.113.10"_qs);
    }

    // With no terminal to open it in, the user is told so.
    void sshSessionWithoutATerminal()
    {
        PanelFixture f;
        f.serve(u"A"_qs, array({PanelFixture::server(1, u"web-1"_qs)}), {});
        f.refresh();
        std::unique_ptr<QMenu> menu(f.view->list()->section(1)->buildMenu());
        // PATH is pointed at the fixture's own directory and TERMINAL is unset, so no terminal
        // program can be found. Both are restored right after the trigger, before any check can
        // return early and leave them changed.
        const QByteArray path = qgetenv("PATH");
        const QByteArray terminal = qgetenv("TERMINAL");
        qputenv("PATH", f.dir.path().toUtf8());
        qunsetenv("TERMINAL");
        item(menu.get(), u"Open SSH Session"_qs)->trigger();
        qputenv("PATH", path);
        // A TERMINAL that was empty before is left unset rather than set back to empty.
        if (!terminal.isEmpty())
            qputenv("TERMINAL", terminal);

        QMessageBox *box = nullptr;
        // The alert is found among the top-level windows by its object name. If more than one
        // visible match exists, the last one wins.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == u"sshSessionAlert" && w->isVisible())
                box = qobject_cast<QMessageBox *>(w);
        QVERIFY(box);
        QCOMPARE(box->text(), u"Could not open an SSH session"_qs);
        QVERIFY(box->informativeText().startsWith(u"No terminal was found."_qs));
        // The alert is closed so it does not stay open into later tests.
        box->close();
    }

    // When an outage began reads as a clock does, without seconds, also where the locale's short format has them.
    void unreachableSince()
    {
        // The C locale's short time format includes seconds, which the label must leave out. The
        // caller's locale is kept so it can be put back.
        const QLocale locale;
        QLocale::setDefault(QLocale::c()); // "HH:mm:ss"
        const QDateTime down(QDate(2026, 12, 16), QTime(14, 5, 9), Qt::LocalTime);
        // The clock starts two minutes before the outage. The first refresh sees the server
        // active, and the second, at the outage time, sees it unreachable.
        auto clock = std::make_shared<ManualClock>(down.addSecs(-120));
        PanelFixture f({ PanelFixture::account(u"A"_qs, u"Work"_qs) }, clock);
        f.serve(u"A"_qs, array({ PanelFixture::server(1, u"web-1"_qs) }), {});
        f.refresh();
        clock->setNow(down);
        f.serve(u"A"_qs, array({ PanelFixture::server(1, u"web-1"_qs, u"unreachable"_qs) }), {});
        f.refresh();
        const QString shown = f.view->list()->section(1)->findChild<ElidedLabel *>(u"serverStatus"_qs)->text();
        // The locale is restored before QCOMPARE because a failing comparison returns from the
        // test at once. For example, the outage at 14:05:09 must read 14:05.
        QLocale::setDefault(locale);
        QCOMPARE(shown, u"Unreachable since 14:05"_qs);
    }

    void confirmations_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("menuItem");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("reload PostgreSQL") << u"postgresql"_qs << u"Reload PostgreSQL\u2026"_qs
                                           << u"Reload PostgreSQL on web-1?"_qs << u"Reload"_qs
                                           << QByteArray("/api/servers/1/services/database/reload");
        // Restart MySQL posts to the same database reload path as Reload PostgreSQL. Only the
        // alert's title and the button's word differ.
        QTest::newRow("restart MySQL") << u"mysql"_qs << u"Restart MySQL\u2026"_qs << u"Restart MySQL on web-1?"_qs
                                       << u"Restart"_qs << QByteArray("/api/servers/1/services/database/reload");
        QTest::newRow("reboot") << u"mysql"_qs << u"Restart Server\u2026"_qs << u"Restart web-1?"_qs << u"Restart"_qs
                                << QByteArray("/api/servers/1/restart");
    }

    void confirmations()
    {
        QFETCH(QString, database);
        QFETCH(QString, menuItem);
        QFETCH(QString, title);
        QFETCH(QString, confirm);
        QFETCH(QByteArray, path);
        PanelFixture f;
        f.serve(u"A"_qs, array({PanelFixture::server(1, u"web-1"_qs, u"active"_qs, u"203.0.113.10"_qs, database)}),
                {});
        f.refresh();
        // Each row runs twice, first cancelled and then confirmed. Requests are cleared at the
        // start of each pass, so the counts cover only that pass.
        for (const bool answer : {false, true}) {
            f.ploi.clearRequests();
            std::unique_ptr<QMenu> menu(f.view->list()->section(1)->buildMenu());
            item(menu.get(), menuItem)->trigger();
            // The alert may open only after the event loop runs, so the test polls for it.
            QTRY_VERIFY_WITH_TIMEOUT(alert(), 10000);
            QMessageBox *box = alert();
            QCOMPARE(box->text(), title);
            auto *confirmButton = box->findChild<QPushButton *>(u"confirmButton"_qs);
            QCOMPARE(confirmButton->text(), confirm);
            // The confirm button must carry the destructive role, not only the right word.
            QCOMPARE(box->buttonRole(confirmButton), QMessageBox::DestructiveRole);
            QTest::mouseClick(box->findChild<QPushButton *>(answer ? u"confirmButton"_qs : u"cancelButton"_qs),
                              Qt::LeftButton);
            if (answer) {
                QTRY_COMPARE_WITH_TIMEOUT(f.ploi.requestCount("POST", path), 1, 5000);
            } else {
                // A cancelled action leaves nothing to wait for, so the test waits a fixed 100 ms
                // and then expects no POST to any path.
                QTest::qWait(100);
                QCOMPARE(posts(f.ploi), 0);
            }
        }
    }

    void busyServer()
    {
        PanelFixture f;
        f.serve(u"A"_qs, array({PanelFixture::server(1, u"web-1"_qs)}), {});
        f.refresh();
        f.ploi.on("POST", "/api/servers/1/restart",
                  FakePloiServer::json(200, QByteArray(R"({"message":"Rebooting"})")).withLatency(3000));
        // The returned value is kept but never read. The test follows the store's busy state
        // instead.
        auto reboot = f.store->rebootServer(f.store->servers().first());
        Q_UNUSED(reboot);
        // The answer's latency keeps the server busy long enough to be seen even by a test starved of the processor.
        QTRY_VERIFY_WITH_TIMEOUT(f.store->isBusy(f.store->servers().first()), 10000);
        f.view->renderNow();
        ServerSection *section = f.view->list()->section(1);
        QVERIFY(section->findChild<QWidget *>(u"serverSpinner"_qs));
        std::unique_ptr<QMenu> menu(section->buildMenu());
        // mid(3) skips the first three items. While the server is busy only the three restarts
        // turn off, and copying the address still works.
        QCOMPARE(menuItems(menu.get()).mid(3),
                 (QStringList{u"Copy IP Address"_qs, u"-"_qs, u"Restart Nginx\u2026 (off)"_qs,
                              u"Restart MySQL\u2026 (off)"_qs, u"Restart Server\u2026 (off)"_qs}));
        item(menu.get(), u"Copy IP Address"_qs)->trigger();
        QCOMPARE(QApplication::clipboard()->text(), u"203.0.113.10"_qs);
        // The test waits up to 20 s for the 3 s reply to clear the busy state, so it ends with the
        // reboot finished.
        QTRY_VERIFY_WITH_TIMEOUT(!f.store->isBusy(f.store->servers().first()), 20000);
    }

    void siteActions_data()
    {
        QTest::addColumn<QJsonObject>("site");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QStringList>("items");
        QJsonObject plain = PanelFixture::site(11, 1, u"shop.example.com"_qs);
        QJsonObject marked = plain;
        marked.insert(u"php_version"_qs, u"8.3"_qs);
        // A PHP version and quick deploy add two disabled information items and a divider above
        // the deploy items.
        marked.insert(u"quick_deploy"_qs, true);
        QTest::newRow("deployable")
            << plain << u"deployButton"_qs
            << QStringList{u"Deploy"_qs, u"Recent Deploys\u2026"_qs, u"-"_qs, u"Add to Favorites"_qs, u"-"_qs,
                           u"Open in Ploi"_qs, u"Open shop.example.com"_qs};
        QTest::newRow("php and quick deploy")
            << marked << u"deployButton"_qs
            << QStringList{u"PHP 8.3 (off)"_qs, u"Quick Deploy on (off)"_qs, u"-"_qs, u"Deploy"_qs,
                           u"Recent Deploys\u2026"_qs, u"-"_qs, u"Add to Favorites"_qs, u"-"_qs, u"Open in Ploi"_qs,
                           u"Open shop.example.com"_qs};
        QTest::newRow("deploying")
            << PanelFixture::site(11, 1, u"shop.example.com"_qs, u"deploying"_qs) << u"deploySpinner"_qs
            << QStringList{u"Deploy (off)"_qs, u"Recent Deploys\u2026"_qs, u"-"_qs, u"Add to Favorites"_qs, u"-"_qs,
                           u"Open in Ploi"_qs, u"Open shop.example.com"_qs};
        // This row's site, built with false as the fixture's fifth argument, shows no deploy
        // control (an empty control) and offers no Recent Deploys… item.
        QTest::newRow("no repository")
            << PanelFixture::site(11, 1, u"shop.example.com"_qs, u"active"_qs, false) << QString()
            << QStringList{u"Deploy (off)"_qs, u"-"_qs, u"Add to Favorites"_qs, u"-"_qs, u"Open in Ploi"_qs,
                           u"Open shop.example.com"_qs};
        // A domain that cannot form a web address loses the item that opens it.
        QTest::newRow("not a web address")
            << PanelFixture::site(11, 1, u"bad domain/x"_qs, u"active"_qs, false) << QString()
            << QStringList{u"Deploy (off)"_qs, u"-"_qs, u"Add to Favorites"_qs, u"-"_qs, u"Open in Ploi"_qs};
    }

    void siteActions()
    {
        QFETCH(QJsonObject, site);
        QFETCH(QString, control);
        QFETCH(QStringList, items);
        PanelFixture f;
        f.serve(u"A"_qs, array({PanelFixture::server(1, u"web-1"_qs)}), {{1, array({site})}});
        f.refresh();
        SiteRow *row = f.view->list()->section(1)->siteRows().value(0);
        QVERIFY(row);
        // At most one of deployButton and deploySpinner exists, the one named by control. An empty
        // control requires that neither exists.
        for (const QString &name : {u"deployButton"_qs, u"deploySpinner"_qs})
            QCOMPARE(row->findChild<QWidget *>(name) != nullptr, name == control);
        std::unique_ptr<QMenu> menu(row->actions()->buildMenu());
        QCOMPARE(menuItems(menu.get()), items);
    }

    void deployButtonStartsADeploy()
    {
        PanelFixture f;
        f.serve(u"A"_qs, array({PanelFixture::server(1, u"web-1"_qs)}),
                {{1, array({PanelFixture::site(11, 1, u"shop.example.com"_qs)})}});
        f.refresh();
        // The 3 s latency keeps the deploy running long enough for the spinner to be seen.
        f.ploi.on("POST", "/api/servers/1/sites/11/deploy",
                  FakePloiServer::json(200, QByteArray(R"({"message":"Deploying"})")).withLatency(3000));
        auto *button = f.view->list()->section(1)->siteRows().value(0)->findChild<QToolButton *>(u"deployButton"_qs);
        QCOMPARE(button->toolTip(), u"Deploy shop.example.com"_qs);
        QTest::mouseClick(button, Qt::LeftButton);
        // The section and row are looked up again on every poll, and each step is checked for null
        // before the next.
        QTRY_VERIFY_WITH_TIMEOUT(f.view->list()->section(1) && f.view->list()->section(1)->siteRows().value(0)
                                     && f.view->list()->section(1)->siteRows().value(0)->findChild<QWidget *>(
                                         u"deploySpinner"_qs),
                                 10000);
        QTRY_COMPARE_WITH_TIMEOUT(f.ploi.requestCount("POST", "/api/servers/1/sites/11/deploy"), 1, 10000);
        // The test ends only once the view shows a notice, allowing up to 20 s.
        QTRY_VERIFY_WITH_TIMEOUT(f.view->noticeView(), 20000);
    }

    void favorites()
    {
        PanelFixture f;
        f.serve(u"A"_qs, array({PanelFixture::server(1, u"web-1"_qs)}),
                {{1, array({PanelFixture::site(11, 1, u"shop.example.com"_qs),
                            PanelFixture::site(12, 1, u"blog.example.com"_qs, u"deploy-failed"_qs),
                            PanelFixture::site(13, 1, u"api.example.com"_qs)})}});
        f.refresh();
        // With no favourites yet, no favourites section exists.
        QVERIFY(!f.view->list()->favoritesSection());

        // Adding through the menu makes the tile appear, and the menu then offers removal.
        std::unique_ptr<QMenu> menu(f.view->list()->section(1)->siteRows().value(0)->actions()->buildMenu());
        // The menu adds the first row's site, and the fixture adds site 12 directly, which makes
        // two tiles.
        item(menu.get(), u"Add to Favorites"_qs)->trigger();
        f.addFavorite(12);
        f.view->renderNow();
        FavoritesSection *section = f.view->list()->favoritesSection();
        QVERIFY(section);
        QCOMPARE(section->tiles().size(), 2);
        std::unique_ptr<QMenu> again(section->tiles().first()->actions()->buildMenu());
        QVERIFY(item(again.get(), u"Remove from Favorites"_qs));

        // Collapsed: the count and the worst health, no tiles, and the setting is written.
        section->toggleCollapsedAnimated();
        QCOMPARE(f.defaults->boolValue(FavoritesSection::collapsedKey()), true);
        // The section is looked up again after the toggle, just as it is after each render below.
        section = f.view->list()->favoritesSection();
        QVERIFY(section->isShownCollapsed());
        QCOMPARE(section->tiles().size(), 0);
        QCOMPARE(section->findChild<QLabel *>(u"favoritesCount"_qs)->text(), u"2"_qs);
        QCOMPARE(section->findChild<QLabel *>(u"favoritesCaption"_qs)->text(), u"FAVORITES"_qs);
        auto *dot = section->findChild<QWidget *>(u"statusDot"_qs);
        QVERIFY(dot);
        // Site 12 is served as deploy-failed, so the worst health of the two favourites reads
        // Failing.
        QCOMPARE(dot->accessibleName(), u"Failing"_qs);
        QCOMPARE(section->findChild<QWidget *>(u"favoritesHeader"_qs)->toolTip(), u"Expand favorites"_qs);
        QVERIFY(!section->chevron()->isTurned());

        // A search shows the matching tiles whatever the flag says, and leaves the flag alone.
        QTest::keyClicks(visible<QLineEdit>(f.view.get(), u"searchField"_qs), u"blog"_qs);
        f.view->renderNow();
        section = f.view->list()->favoritesSection();
        QVERIFY(!section->isShownCollapsed());
        QCOMPARE(section->tiles().size(), 1);
        // The count label exists only while the section is shown collapsed.
        QVERIFY(!section->findChild<QLabel *>(u"favoritesCount"_qs));
        QCOMPARE(f.defaults->boolValue(FavoritesSection::collapsedKey()), true);
        // Clearing the search brings back the collapsed form that the stored flag asks for.
        f.view->clearQuery();
        f.view->renderNow();
        QVERIFY(f.view->list()->favoritesSection()->isShownCollapsed());
    }

    void favoritesCollapsedAllHealthy()
    {
        PanelFixture f;
        // The flag is set before the first refresh, so the section is collapsed from its first
        // appearance.
        f.defaults->set(FavoritesSection::collapsedKey(), true);
        f.serve(u"A"_qs, array({PanelFixture::server(1, u"web-1"_qs)}),
                {{1, array({PanelFixture::site(11, 1, u"shop.example.com"_qs)})}});
        f.refresh();
        f.addFavorite(11);
        FavoritesSection *section = f.view->list()->favoritesSection();
        QVERIFY(section->isShownCollapsed());
        QCOMPARE(section->findChild<QLabel *>(u"favoritesCount"_qs)->text(), u"1"_qs);
        // When every favourite is healthy, the collapsed header draws no status dot.
        QVERIFY(!section->findChild<QWidget *>(u"statusDot"_qs));
    }

};

QTEST_MAIN(ServerSectionTest)
#include "ServerSectionTest.moc"
