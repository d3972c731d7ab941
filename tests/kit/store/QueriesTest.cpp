/*
 * Tests the store's read-side queries: searching servers and favourites, marking favourites and
 * saving them, and the health and outage state built from repeated listings. QuerySetup loads one
 * or two accounts whose servers have names, addresses and accented domains, adds them quietly, and
 * marks itself ready once the loops have ended and every expected server is in the store. search
 * runs a table of queries, with an optional account chip, against groups and favorites.
 * healthAndOutage replays server listings a minute apart on the fixture's manual clock.
 */
#include "kit/store/QuietAccounts.h"

#include <QSignalSpy>
#include <QTest>

using namespace vantry;
using namespace vantry::test;

Q_DECLARE_METATYPE(vantry::Health)

namespace {

// An empty address leaves ip_address out of the JSON, as for server 3, so no address query can
// match that server.
QJsonObject serverAt(qint64 id, const QString &name, const QString &ip)
{
    QJsonObject server = serverJson(id, name);
    if (!ip.isEmpty())
        server.insert(u"ip_address"_qs, ip);
    return server;
}

// "Agency" owns 1 app-1 (café…, shop…), 2 db-Über (blog.test) and 3 spare (no sites); "Personal" owns 4 home.
struct QuerySetup
{
    // accountCount is 1 or 2.
    explicit QuerySetup(int accountCount)
    {
        FakePloiServer &a = fixture.ploi(u"tA"_qs);
        a.on("GET", "/api/servers",
            FakePloiServer::page(QJsonArray { serverAt(1, u"app-1"_qs, u"10.0.0.1"_qs),
                serverAt(2, u"db-\u00DCber"_qs, u"2001:db8::abc"_qs), serverAt(3, u"spare"_qs, QString()) }));
        a.on("GET", sitesPath(1),
            FakePloiServer::page(
                QJsonArray { siteJson(11, 1, u"caf\u00E9.example.com"_qs), siteJson(12, 1, u"shop.example.com"_qs) }));
        a.on("GET", sitesPath(2), FakePloiServer::page(QJsonArray { siteJson(21, 2, u"blog.test"_qs) }));
        a.on("GET", sitesPath(3), FakePloiServer::page(QJsonArray {}));
        FakePloiServer &b = fixture.ploi(u"tB"_qs);
        b.on("GET", "/api/servers", FakePloiServer::page(QJsonArray { serverAt(4, u"home"_qs, u"192.168.1.4"_qs) }));
        b.on("GET", sitesPath(4), FakePloiServer::page(QJsonArray { siteJson(41, 4, u"photos.home.test"_qs) }));

        store = &fixture.makeStore();
        idA = addAccountQuietly(*store, u"Agency"_qs, u"tA"_qs);
        if (accountCount == 2)
            idB = addAccountQuietly(*store, u"Personal"_qs, u"tB"_qs);
        // Agency brings three servers and Personal one, so the expected count is 3 with one
        // account and 4 with both.
        ready = loopsEnded(fixture) && store->servers().size() == 2 + accountCount;
    }

    // "1:11,12 2:21 3:"
    static QString describe(const QList<ServerStore::ServerGroup> &groups)
    {
        // Each group becomes its server id and a colon, then its site ids in the group's order; a
        // server with no sites ends at the colon, as "3:" does.
        QStringList parts;
        for (const ServerStore::ServerGroup &group : groups) {
            QStringList ids;
            for (const Site &site : group.sites)
                ids.append(QString::number(site.id));
            parts.append(QString::number(group.server.id) + u':' + ids.join(u','));
        }
        return parts.join(u' ');
    }

    StoreFixture fixture;
    ServerStore *store = nullptr;
    QString idA;
    QString idB;
    bool ready = false;
};

// Favourites are keyed by id alone, so toggleFavorite and isFavorite get a site whose other fields
// are defaults.
Site siteWithID(qint64 id)
{
    Site site;
    site.id = id;
    return site;
}

} // namespace

class QueriesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void search_data()
    {
        QTest::addColumn<int>("accounts");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("groups");
        QTest::addColumn<QString>("favorites");
        // Favourites are marked in the order 41, 12, 11 and 999 (a site that is not listed).
        QTest::newRow("blank query shows everything")
            << 2 << u" \t "_qs << QString() << u"1:11,12 2:21 3: 4:41"_qs << u"41 12 11"_qs;
        // "CAFE" finds café and "shöp" finds shop: case and accents are folded on both sides of
        // the comparison.
        QTest::newRow("query in capitals without accent") << 2 << u"CAFE"_qs << QString() << u"1:11"_qs << u"11"_qs;
        QTest::newRow("accent in the query only") << 2 << u"sh\u00F6p"_qs << QString() << u"1:12"_qs << u"12"_qs;
        QTest::newRow("server name ignores case and accents")
            << 2 << u"uber"_qs << QString() << u"2:21"_qs << QString();
        // An address match brings in the whole server with all its sites, and only that server's
        // favourites.
        QTest::newRow("address shows the whole server")
            << 2 << u"10.0.0"_qs << QString() << u"1:11,12"_qs << u"12 11"_qs;
        // Addresses are matched as typed: "DB8" misses the lowercase address that "db8" finds.
        QTest::newRow("address is compared exactly") << 2 << u"DB8"_qs << QString() << QString() << QString();
        QTest::newRow("address in its own case") << 2 << u"db8"_qs << QString() << u"2:21"_qs << QString();
        QTest::newRow("blanks around the query are dropped")
            << 2 << u"\tapp-1 "_qs << QString() << u"1:11,12"_qs << u"12 11"_qs;
        // Only blanks at the ends are trimmed; the trailing line break stays in the query, so
        // nothing matches.
        QTest::newRow("a line break is kept") << 2 << u"app-1\n"_qs << QString() << QString() << QString();
        // With two accounts, an account's name matches all of its servers, spare included; with
        // one account the name matches nothing.
        QTest::newRow("account name with two accounts")
            << 2 << u"agency"_qs << QString() << u"1:11,12 2:21 3:"_qs << u"12 11"_qs;
        QTest::newRow("account name with one account") << 1 << u"agency"_qs << QString() << QString() << QString();
        QTest::newRow("chip hides the other account") << 2 << u"test"_qs << u"B"_qs << u"4:41"_qs << u"41"_qs;
        QTest::newRow("chip with a blank query") << 2 << QString() << u"A"_qs << u"1:11,12 2:21 3:"_qs << u"12 11"_qs;
        // Favourite 41 belongs to the Personal account, which is not added here, so only 12 and 11
        // show.
        QTest::newRow("favourite of an absent account")
            << 1 << QString() << QString() << u"1:11,12 2:21 3:"_qs << u"12 11"_qs;
    }

    void search()
    {
        QFETCH(int, accounts);
        QFETCH(QString, query);
        QFETCH(QString, chip);
        QFETCH(QString, groups);
        QFETCH(QString, favorites);
        QuerySetup setup(accounts);
        QVERIFY(setup.ready);
        ServerStore &store = *setup.store;
        // 999 is marked even though no server lists it: favoriteSiteIDs keeps it, while favorites
        // leaves it out.
        for (const qint64 id : { 41, 12, 11, 999 })
            store.toggleFavorite(siteWithID(id));
        const std::optional<QString> accountID = chip.isEmpty() ? std::nullopt
            : chip == u"A"_qs                                   ? std::optional(setup.idA)
                                                                : std::optional(setup.idB);

        QCOMPARE(QuerySetup::describe(store.groups(query, accountID)), groups);

        QStringList shown;
        for (const ServerStore::Favorite &favorite : store.favorites(query, accountID)) {
            // Each favourite is paired with the server that owns its site.
            QCOMPARE(favorite.server.id, favorite.site.serverID);
            shown.append(QString::number(favorite.site.id));
        }
        QCOMPARE(shown.join(u' '), favorites);
        // Queries never change the stored ids or the order in which they were marked.
        QCOMPARE(store.favoriteSiteIDs(), (QList<qint64> { 41, 12, 11, 999 }));
    }

    void toggleFavorite()
    {
        QuerySetup setup(1);
        QVERIFY(setup.ready);
        ServerStore &store = *setup.store;
        QSignalSpy changes(&store, &ServerStore::favoriteSiteIDsChanged);
        const auto toggle = [&](qint64 id) {
            store.toggleFavorite(siteWithID(id));
            return store.favoriteSiteIDs();
        };
        const auto stored = [&] {
            QList<qint64> ids;
            // The ids are read back through reopened defaults, showing what was saved rather than
            // what is held in memory.
            for (const QVariant &id :
                setup.fixture.reopenDefaults()->array(ServerStore::favoritesKey()).value_or(QVariantList()))
                ids.append(id.toLongLong());
            return ids;
        };

        toggle(11);
        toggle(12);
        QCOMPARE(toggle(21), (QList<qint64> { 11, 12, 21 }));
        // Unmarked from the middle and marked again: at the end.
        QCOMPARE(toggle(12), (QList<qint64> { 11, 21 }));
        QVERIFY(!store.isFavorite(siteWithID(12)));
        QCOMPARE(toggle(12), (QList<qint64> { 11, 21, 12 }));
        QVERIFY(store.isFavorite(siteWithID(12)));
        // Marked and unmarked: as before.
        toggle(41);
        QCOMPARE(toggle(41), (QList<qint64> { 11, 21, 12 }));

        // Seven toggles in all (11, 12, 21, 12, 12, 41, 41), each emitting the signal once,
        // including the pair that leaves the list as it was.
        QCOMPARE(changes.count(), 7);
        QCOMPARE(stored(), (QList<qint64> { 11, 21, 12 }));
    }

    void healthAndOutage_data()
    {
        QTest::addColumn<QStringList>("listings");
        QTest::addColumn<QString>("siteStatus");
        // health is the Health value as an int, or -1 for none; downSince is -1 when no outage
        // start is expected.
        QTest::addColumn<int>("health");
        QTest::addColumn<int>("downSince");
        // One server listed once a minute with these statuses; downSince is minutes after the first listing.
        QTest::newRow("active") << QStringList { u"active"_qs } << u"active"_qs << int(Health::healthy) << -1;
        QTest::newRow("a deploying site") << QStringList { u"active"_qs } << u"deploying"_qs << int(Health::busy) << -1;
        // A server unreachable from its first listing is failing but has no start time, since no
        // earlier listing showed it up.
        QTest::newRow("down from the first listing")
            << QStringList { u"unreachable"_qs } << u"active"_qs << int(Health::failing) << -1;
        QTest::newRow("went down") << QStringList { u"active"_qs, u"unreachable"_qs } << u"active"_qs
                                   << int(Health::failing) << 1;
        // Later unreachable listings keep the start of the first one, one minute after start.
        QTest::newRow("still down") << QStringList { u"active"_qs, u"unreachable"_qs, u"unreachable"_qs }
                                    << u"active"_qs << int(Health::failing) << 1;
        QTest::newRow("back up") << QStringList { u"active"_qs, u"unreachable"_qs, u"unreachable"_qs, u"active"_qs }
                                 << u"active"_qs << int(Health::healthy) << -1;
        // With no servers there is no health at all, and the outage check below is skipped.
        QTest::newRow("no servers") << QStringList {} << u"active"_qs << -1 << -1;
    }

    void healthAndOutage()
    {
        QFETCH(QStringList, listings);
        QFETCH(QString, siteStatus);
        QFETCH(int, health);
        QFETCH(int, downSince);
        StoreFixture fixture;
        FakePloiServer &ploi = fixture.ploi(u"tA"_qs);
        const auto list = [&](const QString &status) {
            ploi.on("GET", "/api/servers", FakePloiServer::page(QJsonArray { serverJson(1, u"web-1"_qs, status) }));
        };
        if (listings.isEmpty())
            ploi.on("GET", "/api/servers", FakePloiServer::page(QJsonArray {}));
        else
            list(listings.first());
        ploi.on("GET", sitesPath(1), FakePloiServer::page(QJsonArray { siteJson(11, 1, u"a.test"_qs, siteStatus) }));
        ServerStore &store = fixture.makeStore();
        // Taken before adding the account, so the first listing is at start and listing n comes n
        // minutes later.
        const QDateTime start = fixture.clock->now();
        addAccountQuietly(store, u"Agency"_qs, u"tA"_qs);
        QVERIFY(loopsEnded(fixture));
        for (const QString &status : listings.mid(1)) {
            // Each later listing is one minute after the last: the clock advances, the route
            // changes, and a refresh reads it.
            fixture.clock->advance(60);
            list(status);
            await(store.refresh());
        }

        QCOMPARE(store.health(), health < 0 ? std::nullopt : std::optional(Health(health)));
        if (listings.isEmpty())
            return;
        const std::optional<QDateTime> expected
            = downSince < 0 ? std::nullopt : std::optional(start.addSecs(60 * downSince));
        // A server that is up, or was down from its first listing, has no unreachableSince.
        QCOMPARE(store.unreachableSince(store.servers().first()), expected);
    }
};

QTEST_GUILESS_MAIN(QueriesTest)
#include "QueriesTest.moc"
