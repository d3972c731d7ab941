// The demo's panel on short and scaled screens. The test runs once per screen file (screen-*.json beside it); each
// run takes the rows of the table that describe its own screen.
#include "DemoPanel.h"
#include "DrawnText.h"
#include "PanelTestHelpers.h"
#include "support/Await.h"

#include "app/panel/ClampedText.h"
#include "app/panel/DeployFailureBanner.h"
#include "app/panel/ElidedLabel.h"
#include "app/panel/MenuContentView.h"
#include "app/panel/RelativeText.h"
#include "app/panel/RelativeTimes.h"
#include "kit/ploi/DemoPloiService.h"
#include "kit/ploi/PloiAPIError.h"

#include <QAbstractScrollArea>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

using namespace vantry;
using namespace vantry::panelTest;

namespace {

// The screen this run has, named as the screen files are: "1366x768", "1920x1080-144dpi".
QString screenName()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize size = screen->size() * screen->devicePixelRatio();
    const int dpi = qRound(screen->logicalDotsPerInch() * screen->devicePixelRatio());
    return u"%1x%2"_qs.arg(size.width()).arg(size.height()) + (dpi == 96 ? QString() : u"-%1dpi"_qs.arg(dpi));
}

// What is wrong with the banners' texts: a text wider than its banner or than its own lines allow, or a banner cut
// by a view that cannot scroll to the rest of it.
QStringList cutBanners(MenuContentView &view)
{
    QStringList cut;
    QList<QWidget *> banners = view.findChildren<QWidget *>(u"deployFailureBanner"_qs);
    for (const QString &name : { u"unreadableAccountsBanner"_qs, u"accountErrorBanner"_qs, u"serverStatusBanner"_qs })
        banners += view.findChildren<QWidget *>(name);
    for (QWidget *banner : std::as_const(banners)) {
        if (!banner->isVisibleTo(&view))
            continue;
        const QRect inPanel(banner->mapTo(&view, QPoint()), banner->size());
        const QAbstractScrollArea *scroller = nullptr;
        for (QWidget *w = banner->parentWidget(); w && !scroller; w = w->parentWidget())
            scroller = qobject_cast<QAbstractScrollArea *>(w);
        const QRect shown = scroller ? QRect(scroller->viewport()->mapTo(&view, QPoint()), scroller->viewport()->size())
                                     : view.rect();
        if (!shown.contains(inPanel) && !(scroller && scroller->verticalScrollBar()->isVisible()))
            cut << banner->objectName() + u": cut by a view that does not scroll"_qs;
        if (inPanel.right() >= view.width())
            cut << banner->objectName() + u": wider than the panel"_qs;
        for (ClampedText *text : banner->findChildren<ClampedText *>()) {
            if (!banner->rect().contains(text->geometry()))
                cut << text->text() + u": past its banner"_qs;
            if (!drawnWhole(*text))
                cut << text->text() + u": not drawn whole"_qs;
        }
        for (const QLabel *label : banner->findChildren<QLabel *>())
            if (label->isVisibleTo(banner) && !label->text().isEmpty()
                && (label->x() + label->width() > banner->width() || label->width() < label->minimumSizeHint().width()))
                cut << label->text() + u": past its banner"_qs;
    }
    return cut;
}

// Whether the part lies wholly inside the view that scrolls it (always, for a part that does not scroll).
bool scrolledIntoView(const QWidget *part)
{
    for (const QWidget *up = part->parentWidget(); up; up = up->parentWidget())
        if (const auto *scroller = qobject_cast<const QAbstractScrollArea *>(up))
            return scroller->viewport()->rect().contains(
                QRect(part->mapTo(scroller->viewport(), QPoint()), part->size()));
    return true;
}

// The names, domains and subtitles in view that are not drawn whole: cut by their own box or by the row that holds
// them.
QStringList cutLabels(MenuContentView &view)
{
    QStringList cut;
    for (ElidedLabel *label : view.findChildren<ElidedLabel *>())
        if (label->isVisibleTo(&view) && !label->text().isEmpty() && scrolledIntoView(label) && !drawnWhole(*label))
            cut << label->objectName() + u" \u201C"_qs + label->shownText() + u"\u201D: not drawn whole"_qs;
    return cut;
}

// Everything that keeps the panel from fitting its screen: too tall, more than one scroll bar, a banner's text or a
// row's line cut, a fixed part out of view.
QStringList faults(MenuContentView &view)
{
    QApplication::processEvents();
    QStringList found = cutBanners(view) + cutLabels(view);
    if (view.height() > view.maximumPanelHeight())
        found << u"%1 high on a screen with room for %2"_qs.arg(view.height()).arg(view.maximumPanelHeight());
    if (const QStringList bars = shownScrollBars(&view); bars.size() > 1)
        found << u"scroll bars of "_qs + bars.join(u", "_qs);
    for (const QString &part :
        { u"header"_qs, u"searchField"_qs, u"dashboardRow"_qs, u"settingsRow"_qs, u"quitRow"_qs })
        if (!inView(&view, part))
            found << part + u" out of view"_qs;
    return found;
}

// Where each shown part of the panel is, keyed by its path of names and places among its siblings: a part built anew
// in the same place counts as the same part. A failure's banner is known by its site, wherever a newer failure puts
// it. A text that names a time may grow or shrink sideways as its words change; it keeps its line.
void collectLayout(const QWidget &view, const QWidget &parent, const QString &path, QMap<QString, QRect> &layout)
{
    QMap<QString, int> seen;
    for (const QWidget *child : parent.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisibleTo(&view))
            continue;
        const QString name = child->objectName().isEmpty() ? QString::fromLatin1(child->metaObject()->className())
                                                           : child->objectName();
        const auto *failure = qobject_cast<const DeployFailureBanner *>(child);
        const QString key
            = path + u'/' + name + u'#' + (failure ? failure->failure().site.domain : QString::number(seen[name]++));
        QRect place(child->mapTo(&view, QPoint()), child->size());
        if (child->findChild<RelativeText *>(QString(), Qt::FindDirectChildrenOnly))
            place = QRect(0, place.top(), 1, place.height());
        layout.insert(key, place);
        collectLayout(view, *child, key, layout);
    }
}

QMap<QString, QRect> collectLayout(MenuContentView &view)
{
    QMap<QString, QRect> layout { { u"panel"_qs, view.rect() } };
    collectLayout(view, view, QString(), layout);
    return layout;
}

// The layout once it has settled: a change deep inside reaches the panel one layout, and one event-loop turn, at a
// time.
QMap<QString, QRect> layoutOf(MenuContentView &view)
{
    QApplication::processEvents();
    QMap<QString, QRect> layout = collectLayout(view);
    for (int same = 0, turns = 0; same < 3 && turns < 50; ++turns) {
        QApplication::processEvents();
        QMap<QString, QRect> next = collectLayout(view);
        same = next == layout ? same + 1 : 0;
        layout = std::move(next);
    }
    return layout;
}

// The parts that moved or changed size between two layouts, with where they were and are.
QStringList moved(const QMap<QString, QRect> &before, const QMap<QString, QRect> &after, const QString &under = {})
{
    QStringList found;
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (!it.key().startsWith(under))
            continue;
        const QRect now = after.value(it.key());
        if (now != it.value())
            found << u"%1: (%2,%3 %4x%5) became (%6,%7 %8x%9)"_qs.arg(it.key())
                         .arg(it.value().x())
                         .arg(it.value().y())
                         .arg(it.value().width())
                         .arg(it.value().height())
                         .arg(now.x())
                         .arg(now.y())
                         .arg(now.width())
                         .arg(now.height());
    }
    return found;
}

// The banners that were there before and changed their height, or the lines of anything inside them: a banner
// pushed down by one that came in above it moves whole. It may narrow by a scroll bar that comes in with the new one.
QStringList reshapedBanners(const QMap<QString, QRect> &before, const QMap<QString, QRect> &after)
{
    static const QString list = u"/banners#0/"_qs;
    QStringList found;
    for (auto it = before.begin(); it != before.end(); ++it) {
        const qsizetype start = it.key().indexOf(list);
        if (start < 0)
            continue;
        const QString banner = it.key().left(it.key().indexOf(u'/', start + list.size()));
        const int shift = after.value(banner).top() - before.value(banner).top();
        const QRect was = it.value();
        const QRect now = after.value(it.key());
        if (!after.contains(it.key()) || now.top() != was.top() + shift || now.height() != was.height())
            found << u"%1: %2 high at %3 became %4 high at %5"_qs.arg(it.key())
                         .arg(was.height())
                         .arg(was.top())
                         .arg(now.height())
                         .arg(now.top());
    }
    return found;
}

} // namespace

#define VERIFY_FITS(view, when)                                                                                        \
    do {                                                                                                               \
        const QStringList found = faults(view);                                                                        \
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral(when ": ") + found.join(u"; "_qs)));                       \
    } while (false)

class PanelScreensTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QDir().mkpath(QStringLiteral(VANTRY_SCREENSHOT_DIR));
        const QStringList screens { u"1366x768"_qs, u"1024x768"_qs, u"1920x1080-144dpi"_qs };
        QVERIFY2(screens.contains(screenName()), qPrintable(screenName()));
        // A run on a desktop's fonts really has them, or it would pass on the machine's own.
        const QString uiFont = qEnvironmentVariable("VANTRY_TEST_DESKTOP_FONTS").section(u'|', 0, 0);
        if (!uiFont.isEmpty()) {
            QFont wanted;
            QVERIFY(wanted.fromString(uiFont));
            QCOMPARE(QApplication::font().family(), wanted.family());
            QCOMPARE(QApplication::font().pointSizeF(), wanted.pointSizeF());
        }
    }

    void fitsTheScreen_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("dark");
        QTest::newRow("1366x768 light") << u"1366x768"_qs << false;
        QTest::newRow("1024x768 dark") << u"1024x768"_qs << true;
        QTest::newRow("1920x1080 at 144 dpi, light") << u"1920x1080-144dpi"_qs << false;
        QTest::newRow("1920x1080 at 144 dpi, dark") << u"1920x1080-144dpi"_qs << true;
    }

    // One scroll bar at most, every banner's text whole or scrolling with the list, the footer on the screen: as the
    // demo first shows, and as a notice line, more banners and a longer list take more of the room.
    void fitsTheScreen()
    {
        QFETCH(QString, screen);
        QFETCH(bool, dark);
        if (screen != screenName())
            QSKIP("another screen's row");
        const QPalette original = QApplication::palette();
        const auto restore = qScopeGuard([&original] { QApplication::setPalette(original); });
        if (dark)
            QApplication::setPalette(darkPalette());
        DemoPanel demo;
        MenuContentView &view = demo.view;
        VERIFY_FITS(view, "as first shown");
        // The panel widens with a larger desktop font: the demo's names still fit their rows.
        for (const ElidedLabel *name : view.findChildren<ElidedLabel *>())
            if ((name->objectName() == u"serverName" || name->objectName() == u"siteDomain")
                && name->isVisibleTo(&view))
                QVERIFY2(!name->isElided(), qPrintable(name->text()));
        const QString fontSet = qEnvironmentVariable("VANTRY_TEST_FONT_SET");
        const QString name = u"panel-"_qs + screen + (dark ? u"-dark"_qs : u"-light"_qs)
            + (fontSet.isEmpty() ? QString() : u'-' + fontSet) + u".png"_qs;
        QVERIFY(view.grab().save(QStringLiteral(VANTRY_SCREENSHOT_DIR) + u'/' + name));

        ServerStore &store = demo.app.store();
        test::await(store.deploy(store.sites().first().first()), 10000);
        QVERIFY(store.notice());
        view.renderNow();
        VERIFY_FITS(view, "with a notice");

        // Ploi failing for every account adds a banner each: the banners alone take much of a short screen.
        for (const PloiAccount &account : store.accounts())
            store.recordError(PloiAPIError::makeServer(502), account.id);
        view.renderNow();
        VERIFY_FITS(view, "with account errors");
        favoriteEverySite(store);
        view.renderNow();
        QTRY_VERIFY(shownScrollBar(&view));
        VERIFY_FITS(view, "with account errors and favourites");
        for (QScrollBar *bar : view.findChildren<QScrollBar *>())
            bar->setValue(bar->maximum());
        VERIFY_FITS(view, "scrolled to the end");
    }

    // Nothing in the panel moves when nothing it shows changed: a refresh that brings the same listing, opening it
    // again, the relative times moving on past a minute, a new failure's banner (which only pushes down what is below
    // it) and its own first minute, the first character typed into the search field (which changes only the list).
    void keepsItsLayout()
    {
        DemoPanel demo;
        MenuContentView &view = demo.view;
        ServerStore &store = demo.app.store();
        const QMap<QString, QRect> first = layoutOf(view);
        QVERIFY(first.size() > 20);

        test::await(store.refresh(), 10000);
        view.renderNow();
        QStringList found = moved(first, layoutOf(view));
        QVERIFY2(found.isEmpty(), qPrintable(u"after a refresh: "_qs + found.join(u"; "_qs)));

        view.hide();
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        found = moved(first, layoutOf(view));
        QVERIFY2(found.isEmpty(), qPrintable(u"opened again: "_qs + found.join(u"; "_qs)));

        RelativeTimes *times = view.findChild<RelativeTimes *>();
        QVERIFY(times);
        const auto minuteLater = [&] {
            demo.clock->advance(61);
            QMetaObject::invokeMethod(&times->timer(), "timeout");
            view.renderNow();
        };
        const auto detail = [&view](const QString &domain) {
            for (const DeployFailureBanner *banner : view.findChildren<DeployFailureBanner *>())
                if (banner->failure().site.domain == domain)
                    return banner->findChild<QLabel *>(u"deployFailureDetail"_qs)->text();
            return QString();
        };
        const QList<DeployFailure> failures = store.failedDeploys();
        QCOMPARE(failures.size(), 1);
        const QString failing = failures.first().site.domain;
        const QString firstWords = detail(failing);
        minuteLater();
        QVERIFY2(detail(failing) != firstWords, qPrintable(firstWords));
        found = moved(first, layoutOf(view));
        QVERIFY2(found.isEmpty(), qPrintable(u"a minute later: "_qs + found.join(u"; "_qs)));

        // A deploy fails on another server, one with no site deploying: the deploy poll leaves its sites alone.
        const QMap<QString, QRect> before = layoutOf(view);
        ServerStore::SitesMap listing = store.sites();
        const auto quiet = [](const QList<Site> &sites) {
            return !sites.isEmpty() && std::all_of(sites.begin(), sites.end(), [](const Site &each) {
                return each.status.kind() != SiteStatus::deploying && each.status.kind() != SiteStatus::deployFailed;
            });
        };
        const auto server = std::find_if(listing.begin(), listing.end(), quiet);
        QVERIFY(server != listing.end());
        Site &site = server->first();
        site = site.withDeployState(SiteStatus::deployFailed, demo.clock->now());
        test::await(store.applySites(listing, demo.app.personalDemoService()), 10000);
        view.renderNow();
        QCOMPARE(store.failedDeploys().size(), 2);
        const QMap<QString, QRect> arrived = layoutOf(view);
        found = moved(before, arrived, u"/header"_qs) + moved(before, arrived, u"/listHead"_qs)
            + reshapedBanners(before, arrived);
        if (arrived.value(u"/panelColumn#0"_qs).top() != before.value(u"/panelColumn#0"_qs).top())
            found << u"the list's column moved"_qs;
        QVERIFY2(found.isEmpty(), qPrintable(u"as a failure came in: "_qs + found.join(u"; "_qs)));
        const QString newWords = detail(site.domain);
        QVERIFY(!newWords.isEmpty());
        minuteLater();
        QVERIFY2(detail(site.domain) != newWords, qPrintable(newWords));
        found = moved(arrived, layoutOf(view));
        QVERIFY2(found.isEmpty(), qPrintable(u"a minute after a failure came in: "_qs + found.join(u"; "_qs)));

        // Every demo server and site has an "e" in its name.
        const QMap<QString, QRect> untyped = layoutOf(view);
        QTest::keyClick(visible<QLineEdit>(&view, u"searchField"_qs), Qt::Key_E);
        view.renderNow();
        const QMap<QString, QRect> typed = layoutOf(view);
        found = moved(untyped, typed, u"/header"_qs) + moved(untyped, typed, u"/listHead"_qs)
            + moved(untyped, typed, u"/panelColumn#0/qt_scrollarea_viewport#0/QWidget#0/banners"_qs);
        if (typed.value(u"/panelColumn#0"_qs).top() != untyped.value(u"/panelColumn#0"_qs).top())
            found << u"the list's column moved"_qs;
        QVERIFY2(found.isEmpty(), qPrintable(u"after a keystroke: "_qs + found.join(u"; "_qs)));
    }
};

QTEST_MAIN(PanelScreensTest)
#include "PanelScreensTest.moc"
