#pragma once

#include "kit/store/StoreFixture.h"
#include "support/Await.h"

#include <QTest>

namespace vantry::test {

/// Adds an account the way the user does (token check, refresh) and stops the refresh loop that adding starts,
/// so the test alone drives the store. Returns the new account's id.
inline QString addAccountQuietly(ServerStore &store, const QString &name, const QString &token)
{
    const PloiAccount added = await(store.addAccount(name, AccountColor::blue, token));
    store.autoRefresh()->request_stop();
    return added.id;
}

/// True once no loop job holds the fixture's clock any more (only the fixture and the store do).
inline bool loopsEnded(StoreFixture &fixture)
{
    return QTest::qWaitFor([&fixture] { return fixture.clock.use_count() == 2; }, 5000);
}

} // namespace vantry::test
