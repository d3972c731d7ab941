// The panel's keyboard belongs to its search field: a click in the panel, and a menu that closes, leave it there.

#include "DemoPanel.h"
#include "PanelFixture.h"
#include "PanelTestHelpers.h"

#include "app/panel/AccountChips.h"
#include "app/panel/Chevron.h"
#include "app/panel/MenuContentView.h"
#include "app/panel/PanelList.h"
#include "app/panel/ServerSection.h"
#include "app/panel/SiteRow.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace vantry;
using namespace vantry::panelTest;

namespace {

// Each value is one mouse action performed before typing. siteMenuEscape, serverMenuClickOutside
// and siteMenuEntry open a popup menu first.
enum class Click {
    accountChip,
    selectedAccountChip,
    refresh,
    siteMenuEscape,
    serverMenuClickOutside,
    siteMenuEntry,
    deploy,
    chevron,
    siteRow
};

// Produces class and object name for failure messages, or "nothing" for null.
QString describe(const QWidget *widget)
{
    if (!widget)
        return u"nothing"_qs;
    const QString name = widget->objectName().isEmpty() ? u"(unnamed)"_qs : widget->objectName();
    return QString::fromLatin1(widget->metaObject()->className()) + u' ' + name;
}

// Where a keyboard's keys go now: the focused widget, else the active window.
QWidget *keyboardTarget()
{
    // An open popup grabs the keyboard, so its focused child, or the popup itself, comes first.
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    return QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
}

// Returns the first section shown in the view that has at least one site row, or null if there is
// none.
ServerSection *firstSection(MenuContentView &view)
{
    for (ServerSection *section : view.list()->findChildren<ServerSection *>())
        if (section->isVisibleTo(&view) && !section->siteRows().isEmpty())
            return section;
    return nullptr;
}

// Lets queued renders and deferred deletions run, as the event loop would between two keystrokes.
void settle(MenuContentView &view)
{
    view.renderNow();
    QCoreApplication::sendPostedEvents();
    // Deferred deletions are flushed separately so that rows replaced by a render are really gone
    // before typing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

Q_DECLARE_METATYPE(Click)

class PanelFocusTest : public QObject
{
    Q_OBJECT

private slots:
    void typingAfterAClickReachesTheSearch_data()
    {
        QTest::addColumn<Click>("click");
        QTest::newRow("account chip") << Click::accountChip;
        QTest::newRow("chip already chosen") << Click::selectedAccountChip;
        QTest::newRow("refresh button") << Click::refresh;
        QTest::newRow("site menu closed by Escape") << Click::siteMenuEscape;
        QTest::newRow("server menu closed by a click outside") << Click::serverMenuClickOutside;
        QTest::newRow("site menu entry that opens no window") << Click::siteMenuEntry;
        QTest::newRow("deploy button") << Click::deploy;
        QTest::newRow("server chevron") << Click::chevron;
        QTest::newRow("site row") << Click::siteRow;
    }

    // The user opens the panel, does one thing with the mouse, then types: the letters land in the search field.
    void typingAfterAClickReachesTheSearch()
    {
        QFETCH(Click, click);
        DemoPanel demo;
        MenuContentView &view = demo.view;
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        auto *field = visible<QLineEdit>(&view, u"searchField"_qs);
        QVERIFY(field);
        // The field must take focus once the window is active, before any click.
        QTRY_VERIFY(field->hasFocus());
        ServerSection *section = firstSection(view);
        QVERIFY(section);
        SiteRow *row = section->siteRows().constFirst();

        switch (click) {
        case Click::accountChip:
        case Click::selectedAccountChip: {
            // The chips are built anew for another choice, but stay as they are for the one already made.
            auto *chips = visible<AccountChips>(&view, u"accountChips"_qs);
            QVERIFY(chips && chips->chips().size() > 1);
            // Index 1 is the first account chip. Index 0 is clicked for "chip already chosen".
            QTest::mouseClick(chips->chips().at(click == Click::accountChip ? 1 : 0), Qt::LeftButton);
            break;
        }
        case Click::refresh: {
            QTest::mouseClick(visible(&view, u"refreshButton"_qs), Qt::LeftButton);
            // Waits until the refresh the button started has finished.
            QTRY_VERIFY(!demo.app.store().isRefreshing());
            break;
        }
        case Click::siteMenuEscape:
        case Click::serverMenuClickOutside:
        case Click::siteMenuEntry: {
            // Every menu case except serverMenuClickOutside uses the site row's menu.
            const bool site = click != Click::serverMenuClickOutside;
            QWidget *button
                = site ? visible(row, u"siteActionsButton"_qs) : visible(section, u"serverActionsButton"_qs);
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
            QTRY_VERIFY(QApplication::activePopupWidget());
            QWidget *menu = QApplication::activePopupWidget();
            if (click == Click::siteMenuEntry) {
                QAction *favorite = item(qobject_cast<QMenu *>(menu), u"Add to Favorites"_qs);
                QVERIFY(favorite);
                QTest::mouseClick(
                    menu, Qt::LeftButton, {}, qobject_cast<QMenu *>(menu)->actionGeometry(favorite).center());
                // The entry must have taken effect, which proves the click reached it.
                QTRY_VERIFY(demo.app.store().isFavorite(row->site()));
            } else if (site) {
                QTest::keyClick(menu, Qt::Key_Escape);
            } else {
                // On the site row below, away from the menu.
                const QPoint outside = row->mapToGlobal(QPoint(24, row->height() / 2));
                QVERIFY(!menu->geometry().contains(outside));
                // The popup receives the click at a point outside its own rect, which closes it as
                // a click elsewhere would.
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->mapFromGlobal(outside));
            }
            QTRY_VERIFY(!QApplication::activePopupWidget());
            break;
        }
        case Click::deploy: {
            QPointer<QWidget> button = visible(&view, u"deployButton"_qs);
            QVERIFY(button);
            QVERIFY(inView(&view, u"deployButton"_qs));
            QTest::mouseClick(button, Qt::LeftButton);
            // The deploying site's row is built anew, with a spinner in place of the button.
            QTRY_VERIFY(!button);
            break;
        }
        case Click::chevron: {
            const bool expanded = section->isExpanded();
            QTest::mouseClick(section->chevron(), Qt::LeftButton);
            QCOMPARE(section->isExpanded(), !expanded);
            break;
        }
        case Click::siteRow: QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(24, row->height() / 2)); break;
        }
        // Lets queued renders and deletions run before typing, since a rebuild could move focus.
        settle(view);

        QWidget *target = keyboardTarget();
        QVERIFY2(target, "no window takes the keyboard");
        const QString holder = describe(target);
        // Keys go wherever focus really is, not straight to the field, so a lost focus shows up as
        // missing text.
        QTest::keyClicks(target, u"zq"_qs);
        QVERIFY2(field->text() == u"zq"_qs,
            qPrintable(
                u"typed \"zq\" went to "_qs + holder + u"; the search field holds \""_qs + field->text() + u"\""_qs));
        QVERIFY(field->hasFocus());
    }

    // The list is scrolled from the keyboard while the search field keeps it.
    void pageKeysScrollTheList()
    {
        PanelFixture f;
        QJsonArray servers;
        // Forty servers overflow the column. Names are zero-padded to two digits, for example
        // "web-01".
        for (int i = 1; i <= 40; ++i)
            servers.append(PanelFixture::server(i, u"web-%1"_qs.arg(i, 2, 10, QLatin1Char('0'))));
        f.serve(u"A"_qs, servers, {});
        f.refresh();
        MenuContentView &view = *f.view;
        view.show();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        auto *field = visible<QLineEdit>(&view, u"searchField"_qs);
        QTRY_VERIFY(field->hasFocus());
        QScrollBar *bar = view.column()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), 0);

        QTest::keyClick(field, Qt::Key_PageDown);
        // PageDown scrolls by one page step, capped at the maximum. PageUp then returns to the
        // top.
        QCOMPARE(bar->value(), std::min(bar->pageStep(), bar->maximum()));
        QTest::keyClick(field, Qt::Key_PageUp);
        QCOMPARE(bar->value(), 0);
        QVERIFY(field->hasFocus());
    }
};

QTEST_MAIN(PanelFocusTest)
#include "PanelFocusTest.moc"
