#pragma once

#include "support/FakeNotificationService.h"
#include "support/ShiftedClock.h"

#include "app/panel/MenuContentView.h"
#include "app/shell/VantryApp.h"
#include "kit/store/ServerStore.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QTest>

namespace vantry::panelTest {

// The demo as a user first sees it: both demo accounts, their first listing and the failed deploy's banner.
struct DemoPanel
{
    DemoPanel()
    {
        QTRY_VERIFY_WITH_TIMEOUT(app.store().lastUpdated() && !app.store().failedDeploys().isEmpty(), 10000);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.renderNow();
        QApplication::processEvents();
    }
    // The demo keeps its favourites between runs; the next test starts without them.
    ~DemoPanel()
    {
        app.storeDefaults().remove(ServerStore::favoritesKey());
        app.storeDefaults().sync();
    }

    // Answers the notifications the demo's failed deploy sends.
    test::FakeNotificationService notifications;
    // The store's clock, which a test moves on to age the panel's relative times.
    std::shared_ptr<ShiftedClock> clock = std::make_shared<ShiftedClock>();
    VantryApp app {
        { .arguments = { u"vantry"_qs, u"-VantryDemo"_qs, u"YES"_qs }, .openURL = [](const QUrl &) {}, .clock = clock }
    };
    MenuContentView view { app.store(), app.defaults() };
};

inline void favoriteEverySite(ServerStore &store)
{
    for (const Server &server : store.servers())
        for (const Site &site : store.sites().value(server.id))
            store.toggleFavorite(site);
}

} // namespace vantry::panelTest
