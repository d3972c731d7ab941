/*
 * Checks how ServerStore loads, keeps aside and saves its Ploi accounts and favourite sites, and
 * how adding, editing and removing accounts behave when Ploi, the token store or the settings
 * folder fails. Each test gets a fresh StoreFixture from init and loses it in cleanup. The fixture
 * holds the token store, a temporary defaults file, a manual clock and one fake Ploi server per
 * token. A typical test seeds settings or tokens first, builds the store, and drives its
 * coroutines with await. It then checks the store's state, its signals, the token store, and the
 * settings file as a later start would reopen it.
 */
#include "StoreFixture.h"

#include "kit/ploi/PloiAPIError.h"

#include <QMap>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace vantry;
using namespace vantry::test;

namespace {

// The token most seeded accounts use. A token only reaches a working fake server once ploi() has
// been called for it; any other token goes to the fixture's server that answers 401.
const QString tokenA = QStringLiteral("token-a");

// A settings file as the application writes it: account "One" (id "A") and favourite 4.
QByteArray intactSettingsFile()
{
    // The temporary folder is deleted when this function returns, so the file is read inside it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("intact.conf"));
    {
        // The inner block destroys the defaults object after sync, so the file on disk is complete
        // before it is read back.
        const auto defaults = UserDefaults::atPath(path);
        defaults->set(ServerStore::accountsKey(), PloiAccount::encodeList({PloiAccount{
                                                      QStringLiteral("A"), QStringLiteral("One"), AccountColor::blue}}));
        // Favourites are stored as a list of qint64 variants, the shape loadsFavorites accepts.
        defaults->set(ServerStore::favoritesKey(), QVariantList{QVariant::fromValue(qint64(4))});
        defaults->sync();
    }
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// QVERIFY and QCOMPARE return from this helper when they fail, not from the calling test, which
// goes on with whatever was written.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Gives an empty array when the file cannot be opened, so a missing copy never equals non-empty
// content.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test runs each private slot as a test, calling init before and cleanup after every test
// function and every data row.
class StoreAccountsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A new fixture per row means a fresh temporary folder, token store, clock and fake servers
    // each time.
    void init() { f = std::make_unique<StoreFixture>(); }
    // Resetting runs the fixture's destructor, which stops the auto-refresh loop and waits for a
    // running refresh before the store goes away.
    void cleanup() { f.reset(); }

    // Each row stores raw bytes under the accounts key and lists the names expected back; an empty
    // list means the whole stored list is rejected.
    void loadsStoredAccounts_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QStringList>("names");

        // Unknown keys such as "extra" are tolerated as long as id, name and a known colour are
        // present.
        QTest::newRow("two accounts, extra key ignored")
            << QByteArray(R"([{"id":"A","name":"One","color":"teal","extra":1},{"id":"B","name":"Two","color":"gray"}])")
            << QStringList{QStringLiteral("One"), QStringLiteral("Two")};
        // Colour names are matched exactly, so one entry with "Gray" rejects the whole list,
        // including the valid first account.
        QTest::newRow("colour with a capital")
            << QByteArray(R"([{"id":"A","name":"One","color":"blue"},{"id":"B","name":"Two","color":"Gray"}])")
            << QStringList{};
        // "grey" is not among the accepted colour names, so the list is rejected.
        QTest::newRow("colour outside the seven")
            << QByteArray(R"([{"id":"A","name":"One","color":"grey"}])") << QStringList{};
        QTest::newRow("account without a name")
            << QByteArray(R"([{"id":"A","name":"One","color":"blue"},{"id":"B","color":"pink"}])") << QStringList{};
        QTest::newRow("name of another type") << QByteArray(R"([{"id":"A","name":5,"color":"blue"}])") << QStringList{};
        QTest::newRow("malformed JSON") << QByteArray(R"([{"id":"A",)") << QStringList{};
        QTest::newRow("object instead of array") << QByteArray(R"({"id":"A","name":"One","color":"blue"})")
                                                 << QStringList{};
    }
    // Loads the row's bytes into a new store and compares the account names it ends up with.
    void loadsStoredAccounts()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QStringList, names);
        // The raw bytes go in directly rather than through encodeList, so decoding is tested on
        // the exact JSON of each row.
        f->defaults().set(ServerStore::accountsKey(), stored);

        ServerStore &store = f->makeStore();

        QStringList loaded;
        for (const PloiAccount &a : store.accounts())
            loaded.append(a.name);
        QCOMPARE(loaded, names);
        // Nothing is written while the store is built.
        QCOMPARE(f->reopenDefaults()->data(ServerStore::accountsKey()), std::optional<QByteArray>(stored));
    }

    // A damaged account list is copied aside before anything can overwrite it, and the store says where.
    void damagedSettingsAreKeptAsideAtOnce_data()
    {
        // Each row is a whole settings file and whether the store should report its accounts as
        // unreadable.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("damaged");
        // The intact bytes come from a real UserDefaults, so the rows that damage them start from
        // what the application writes.
        const QByteArray good = intactSettingsFile();
        QTest::newRow("intact") << good << false;
        // Cuts the file 20 bytes after the start of the accounts key, leaving its value
        // unfinished.
        QTest::newRow("truncated") << good.left(good.indexOf("ploiAccounts") + 20) << true;
        // The key is present but its value is an empty byte array, which counts as damaged; an
        // absent key would not.
        QTest::newRow("value emptied") << QByteArray("[General]\nploiAccounts=@ByteArray()\n") << true;
        // Same length as the intact file, but every byte is zero.
        QTest::newRow("zero-filled") << QByteArray(good.size(), '\0') << true;
        QTest::newRow("random bytes") << QByteArray("\x8f\x13\xff\x01garbage\n=\x7f[x\n\xc3", 18) << true;
        // Junk before or after an intact file still lets the accounts and favourites be read, so
        // these rows expect no damage.
        QTest::newRow("garbage before") << QByteArray("\x8f\x13\xff\x01junk\n", 9) + good << false;
        QTest::newRow("garbage after") << good + QByteArray("\n\x8f\x13\xff[\x01junk", 10) << false;
    }
    // Writes the row's file under the config folder, builds a store on it, then checks for the
    // copy and for a save that works.
    void damagedSettingsAreKeptAsideAtOnce()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, damaged);
        QVERIFY(QDir().mkpath(f->configDirectory()));
        const QString path = f->configDirectory() + QStringLiteral("/damaged.conf");
        QFile written(path);
        QVERIFY(written.open(QIODevice::WriteOnly));
        written.write(file);
        written.close();
        // The store gets its own defaults object on this path instead of the fixture's, so the
        // damaged file is the one it reads.
        const std::unique_ptr<UserDefaults> defaults = UserDefaults::atPath(path);
        // Arguments are the token store, the defaults, the service factory, a refresh interval of
        // 120 and the manual clock.
        ServerStore store(&f->tokens, defaults.get(), f->factory(), 120, f->clock);

        // A copy is named after the file's base name with ".unreadable-" and a suffix, keeping the
        // ".conf" ending, in the same folder.
        const QStringList copies =
            QDir(f->configDirectory()).entryList({QStringLiteral("damaged.unreadable-*.conf")}, QDir::Files);
        // A damaged file yields a message and exactly one copy; an intact one yields neither.
        QCOMPARE(store.unreadableAccounts().has_value(), damaged);
        QCOMPARE(copies.size(), damaged ? 1 : 0);
        if (damaged) {
            QVERIFY(store.accounts().isEmpty());
            const QString copy = f->configDirectory() + u'/' + copies.first();
            // The message names the copy's full path; on failure the message is printed.
            QVERIFY2(store.unreadableAccounts()->contains(copy), qPrintable(*store.unreadableAccounts()));
            QFile kept(copy);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            // The copy holds the damaged bytes exactly as written.
            QCOMPARE(kept.readAll(), file);
        } else {
            QCOMPARE(store.accounts(), QList<PloiAccount>{account(QStringLiteral("A"), QStringLiteral("One"))});
            // Favourite 4 is the one intactSettingsFile stored.
            QCOMPARE(store.favoriteSiteIDs(), QList<qint64>{4});
        }

        // Saving works and says so, whatever the file held; the next start reads what was saved.
        const Site site{.id = 9};
        // Toggling a favourite makes the store save. No notice afterwards means the save
        // succeeded, even over damaged content.
        store.toggleFavorite(site);
        QVERIFY(!store.notice());
        QVERIFY(defaults->sync());
        QVERIFY(UserDefaults::atPath(path)->array(ServerStore::favoritesKey()));
        // A fresh read of the file finds it readable, so the save replaced the damaged content
        // with content that parses.
        QVERIFY(!UserDefaults::atPath(path)->hadUnreadableContent());
    }

    // Each start on a still-damaged file names the one copy of that content; a file damaged another way gets a copy
    // of its own, and no copy ever replaces an earlier one (every start here is at the same moment of the manual
    // clock, so the copies' names collide).
    void damagedFileIsCopiedOncePerContent()
    {
        QVERIFY(QDir().mkpath(f->configDirectory()));
        const QString path = f->configDirectory() + QStringLiteral("/damaged.conf");
        // Each call is one application start: it builds and destroys a store on the file and
        // returns what that store reported. The fixture's clock is never advanced, so every start
        // happens at the same moment.
        const auto start = [&] {
            const std::unique_ptr<UserDefaults> defaults = UserDefaults::atPath(path);
            return ServerStore(&f->tokens, defaults.get(), f->factory(), 120, f->clock).unreadableAccounts();
        };
        // Maps each copy's file name to its bytes, so a test can see both how many copies exist
        // and what they hold.
        const auto copies = [&] {
            QMap<QString, QByteArray> kept;
            const QStringList names
                = QDir(f->configDirectory()).entryList({ QStringLiteral("damaged.unreadable-*.conf") }, QDir::Files);
            for (const QString &name : names)
                kept.insert(name, readFile(f->configDirectory() + u'/' + name));
            return kept;
        };
        // Two different damaged contents, each with the accounts key present but unreadable.
        const QByteArray first("[General]\nploiAccounts=@ByteArray()\n");
        const QByteArray second("[General]\nploiAccounts=not a list\n");

        writeFile(path, first);
        const std::optional<QString> told = start();
        QVERIFY(told);
        QCOMPARE(copies().values(), QList<QByteArray> { first });
        // A second start on the same content reports the same copy and makes no new one; the
        // existing copy is recognised by its content.
        QCOMPARE(start(), told);
        QCOMPARE(copies().values(), QList<QByteArray> { first });

        writeFile(path, second);
        const std::optional<QString> toldAgain = start();
        // New content gets a second copy with its own name, although the clock, and so the time
        // part of the name, did not move.
        QVERIFY(toldAgain && toldAgain != told);
        QCOMPARE(start(), toldAgain);
        QList<QByteArray> kept = copies().values();
        // Sorting by bytes makes the check independent of directory order: "@" sorts before "n",
        // so the first content comes first.
        std::sort(kept.begin(), kept.end());
        QCOMPARE(kept, (QList<QByteArray> { first, second }));
    }

    // A settings file that cannot be read is told at start, with the file and why, and nothing is written to it:
    // not even once it can be read again, since the store never saw what it holds.
    void unreadableSettingsFileIsToldAndLeftAlone_data()
    {
        QTest::addColumn<bool>("folderInPlace");
        QTest::newRow("a folder in place of the file") << true;
        QTest::newRow("no permission to read") << false;
    }
    void unreadableSettingsFileIsToldAndLeftAlone()
    {
        // One row puts a folder where the file was; the other takes away every permission on the
        // file.
        QFETCH(bool, folderInPlace);
        QVERIFY(QDir().mkpath(f->configDirectory()));
        const QString path = f->configDirectory() + QStringLiteral("/settings.conf");
        const QString away = path + QStringLiteral(".away");
        const QByteArray intact = intactSettingsFile();
        writeFile(path, intact);
        // The intact file moves to ".away" and a directory takes its path, so opening the path as
        // a file fails.
        if (folderInPlace) {
            QVERIFY(QFile::rename(path, away));
            QVERIFY(QDir().mkpath(path));
        } else {
            // An empty permission set removes every right. The probe then finds users who can read
            // regardless, and skips the row for them.
            QVERIFY(QFile::setPermissions(path, {}));
            if (QFile probe(path); probe.open(QIODevice::ReadOnly))
                QSKIP("This user reads files whatever their permissions (root); the folder row stands in.");
        }

        const std::unique_ptr<UserDefaults> defaults = UserDefaults::atPath(path);
        ServerStore store(&f->tokens, defaults.get(), f->factory(), 120, f->clock);
        QVERIFY(store.accounts().isEmpty());
        QVERIFY(store.unreadableAccounts());
        const QString told = *store.unreadableAccounts();
        // The message is fixed text, the path, then " (" and the reason. The next check expects
        // "directory" for the folder row and "Permission denied" for the other.
        QVERIFY2(told.startsWith(u"Vantry could not read its saved accounts: "_qs + path + u" ("_qs), qPrintable(told));
        QVERIFY2(told.contains(folderInPlace ? u"directory"_qs : u"Permission denied"_qs), qPrintable(told));
        // No copy is made, since the store never got any bytes to copy.
        QVERIFY(QDir(f->configDirectory()).entryList({ QStringLiteral("settings.unreadable-*") }).isEmpty());

        // Readability is restored before the save, to show the store still refuses to write to a
        // file whose content it never saw.
        if (folderInPlace) {
            QVERIFY(QDir().rmdir(path));
            QVERIFY(QFile::rename(away, path));
        } else {
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        }
        // The toggle is refused: favourites stay empty, a notice names the file, and sync fails.
        store.toggleFavorite(Site { .id = 9 });
        QVERIFY(store.favoriteSiteIDs().isEmpty());
        QVERIFY(store.notice());
        QVERIFY2(store.notice()->text.startsWith(u"Vantry could not save its settings: "_qs + path),
            qPrintable(store.notice()->text));
        QVERIFY(!defaults->sync());
        // The file still holds the bytes written at the start of the test.
        QCOMPARE(readFile(path), intact);

        // The next start reads the file normally: its account, its favourite 4, and no unreadable
        // report.
        const std::unique_ptr<UserDefaults> nextStart = UserDefaults::atPath(path);
        ServerStore restarted(&f->tokens, nextStart.get(), f->factory(), 120, f->clock);
        QCOMPARE(restarted.accounts(), QList<PloiAccount> { account(QStringLiteral("A"), QStringLiteral("One")) });
        QCOMPARE(restarted.favoriteSiteIDs(), QList<qint64> { 4 });
        QVERIFY(!restarted.unreadableAccounts());
    }

    // Every operation that saves reports a failed save, changes nothing and leaves no token for an unsaved account.
    void failedSavesChangeNothing_data()
    {
        // One row per operation that saves the account list.
        QTest::addColumn<QString>("operation");
        for (const char *operation : {"add", "edit", "edit with token", "remove"})
            QTest::newRow(operation) << QString::fromLatin1(operation);
    }
    void failedSavesChangeNothing()
    {
        QFETCH(QString, operation);
        const PloiAccount a = account(QStringLiteral("A"), QStringLiteral("Agency"));
        // Account a starts saved in the settings, with tokenA in the token store.
        f->seedAccounts({{a, tokenA}});
        const QString tokenB = QStringLiteral("token-b");
        // tokenB's fake server accepts the token with an empty server list, so the token check
        // passes and the failure comes from the save.
        f->ploi(tokenB).on("GET", "/api/servers", FakePloiServer::page({}));
        ServerStore &store = f->makeStore();
        QSignalSpy accountsChanged(&store, &ServerStore::accountsChanged);
        // Blocks the config folder only after the store is built, so loading works and every later
        // save fails.
        f->setSettingsWritable(false);

        // Each branch awaits the operation; reaching QFAIL means the failed save was reported as
        // success.
        try {
            if (operation == u"add")
                await(store.addAccount(QStringLiteral("Brand"), AccountColor::pink, tokenB));
            else if (operation == u"edit")
                await(store.updateAccount(a.id, QStringLiteral("Renamed"), AccountColor::pink, std::nullopt));
            else if (operation == u"edit with token")
                await(store.updateAccount(a.id, QStringLiteral("Renamed"), AccountColor::pink, tokenB));
            else
                await(store.removeAccount(a.id));
            QFAIL("a failed save was reported as success");
        } catch (const SettingsStorage::SaveError &error) {
            QVERIFY2(error.userMessage().startsWith(u"Vantry could not save its settings: "_qs),
                     qPrintable(error.userMessage()));
            // The message names the config folder, where the save failed.
            QVERIFY2(error.userMessage().contains(f->configDirectory()), qPrintable(error.userMessage()));
        }
        // The account list is unchanged and no signal fired. Account a still has tokenA, even in
        // the row that wrote tokenB first.
        QCOMPARE(store.accounts(), QList<PloiAccount>{a});
        QCOMPARE(accountsChanged.count(), 0);
        QCOMPARE(await(f->tokens.token(a.id)), std::optional<QString>(tokenA));

        // Once the folder is writable again the same change goes through, and nothing unsaved is written with it.
        f->setSettingsWritable(true);
        // Saving a with its original name and colour must write exactly a: no trace of "Brand" or
        // "Renamed".
        await(store.updateAccount(a.id, QStringLiteral("Agency"), AccountColor::blue, std::nullopt));
        QCOMPARE(PloiAccount::decodeList(*f->reopenDefaults()->data(ServerStore::accountsKey())),
                 std::optional<QList<PloiAccount>>(QList<PloiAccount>{a}));
        QCOMPARE(f->tokens.storedIDs(), QSet<QString>{a.id}); // no token of an account that was never saved
    }

    // The change fails and putting the earlier token back fails too: the error says that the keyring and the
    // accounts may now disagree, and how.
    void failedUndoIsTold_data()
    {
        // One row per operation that changes a token before saving.
        QTest::addColumn<QString>("operation");
        for (const char *operation : { "add", "edit with token", "remove" })
            QTest::newRow(operation) << QString::fromLatin1(operation);
    }
    void failedUndoIsTold()
    {
        QFETCH(QString, operation);
        const PloiAccount a = account(QStringLiteral("A"), QStringLiteral("Agency"));
        f->seedAccounts({ { a, tokenA } });
        const QString tokenB = QStringLiteral("token-b");
        f->ploi(tokenB).on("GET", "/api/servers", FakePloiServer::page({}));
        ServerStore &store = f->makeStore();
        // The save fails. With writesLeft at 1 below, the token write goes through, but putting
        // the old token back is refused.
        f->setSettingsWritable(false);
        f->tokens.writesLeft = 1; // the change's own write goes through, the undo is refused

        try {
            if (operation == u"add")
                await(store.addAccount(QStringLiteral("Brand"), AccountColor::pink, tokenB));
            else if (operation == u"edit with token")
                await(store.updateAccount(a.id, QStringLiteral("Renamed"), AccountColor::pink, tokenB));
            else
                await(store.removeAccount(a.id));
            QFAIL("a failed save was reported as success");
        } catch (const Error &error) {
            const QString message = error.userMessage();
            QVERIFY2(message.startsWith(u"Vantry could not save its settings: "_qs), qPrintable(message));
            QVERIFY2(message.contains(f->configDirectory()), qPrintable(message));
            // Removing deletes a's token and cannot put it back. Adding or editing writes tokenB
            // and cannot take it back out.
            const QString consequence = operation == u"remove" ? u". The API token may be missing from the keyring."_qs
                                                               : u". The keyring may still hold the new token."_qs;
            QVERIFY2(message.endsWith(consequence), qPrintable(message));
        }
        // The account list stays as it was, although the keyring no longer matches it.
        QCOMPARE(store.accounts(), QList<PloiAccount> { a });
        // What the error says is so.
        if (operation == u"add")
            QCOMPARE(f->tokens.storedIDs().size(), 2);
        else if (operation == u"edit with token")
            QCOMPARE(await(f->tokens.token(a.id)), std::optional<QString>(tokenB));
        else
            QCOMPARE(await(f->tokens.token(a.id)), std::nullopt);
    }

    // A failed favourite save leaves favourites empty and sets a failure notice. Once saves work
    // again, only site 6 is saved; site 5 was never kept.
    void failedFavouriteSaveBecomesTheNotice()
    {
        ServerStore &store = f->makeStore();
        f->setSettingsWritable(false);
        store.toggleFavorite(Site{.id = 5});
        QVERIFY(store.favoriteSiteIDs().isEmpty());
        QCOMPARE(store.notice()->kind, ServerStore::Notice::Kind::failure);
        QVERIFY(store.notice()->text.startsWith(u"Vantry could not save its settings: "_qs));

        f->setSettingsWritable(true);
        store.toggleFavorite(Site{.id = 6});
        const auto reopened = f->reopenDefaults();
        // A second store on the reopened file reads back what was saved.
        QCOMPARE(ServerStore(&f->tokens, reopened.get(), f->factory(), 120).favoriteSiteIDs(), QList<qint64>{6});
    }

    // Each row stores a value under the favourites key, or leaves the key absent, and gives the
    // list expected.
    void loadsFavorites_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QList<qint64>>("favorites");

        // Stored order is kept, not sorted.
        QTest::newRow("integers keep their order") << QVariant(QVariantList{3, 1, 2}) << QList<qint64>{3, 1, 2};
        // One element that is not an integer rejects the whole list.
        QTest::newRow("one text element") << QVariant(QVariantList{1, 2, QStringLiteral("x")}) << QList<qint64>{};
        QTest::newRow("not an array") << QVariant(QStringLiteral("1")) << QList<qint64>{};
        QTest::newRow("absent") << QVariant() << QList<qint64>{};
    }
    void loadsFavorites()
    {
        QFETCH(QVariant, stored);
        QFETCH(QList<qint64>, favorites);
        // An invalid QVariant marks the "absent" row, where the key is never written.
        if (stored.isValid())
            f->defaults().set(ServerStore::favoritesKey(), stored);

        QCOMPARE(f->makeStore().favoriteSiteIDs(), favorites);
    }

    // refreshIntervalChanged fires only when the new value compares unequal to the old.
    void refreshIntervalAnnouncesOnlyChanges()
    {
        // Built with 120, so setting 120 again is no change.
        ServerStore &store = f->makeStore(120);
        QSignalSpy changed(&store, &ServerStore::refreshIntervalChanged);

        store.setRefreshInterval(120);
        QCOMPARE(changed.count(), 0);
        store.setRefreshInterval(60);
        QCOMPARE(changed.count(), 1);
        // NaN never equals anything, itself included.
        store.setRefreshInterval(std::nan(""));
        store.setRefreshInterval(std::nan(""));
        // Two NaN sets count as two changes: 1 + 2 = 3.
        QCOMPARE(changed.count(), 3);
    }

    // Blanks around a name are trimmed; an empty or all-blank name becomes "Ploi".
    void accountDisplayName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("blanks around") << QStringLiteral("  Agency \n") << QStringLiteral("Agency");
        QTest::newRow("blanks only") << QStringLiteral(" \t\n ") << QStringLiteral("Ploi");
        QTest::newRow("empty") << QString() << QStringLiteral("Ploi");
    }
    void accountDisplayName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // Static, so no store is needed.
        QCOMPARE(ServerStore::accountDisplayName(typed), stored);
    }

    // Adding an account trims its name and token, checks the token with Ploi, saves the account,
    // stores its token and refreshes.
    void addAccountChecksTrimsStoresAndRefreshes()
    {
        // tokenA's server lists one server with no sites, so the refresh finds exactly one server
        // for the account.
        f->ploi(tokenA).on("GET", "/api/servers", FakePloiServer::page({serverJson(1, QStringLiteral("web-1"))}));
        f->ploi(tokenA).on("GET", sitesPath(1), FakePloiServer::page({}));
        ServerStore &store = f->makeStore();
        QSignalSpy accountsChanged(&store, &ServerStore::accountsChanged);

        // Both the name and the token carry blanks; the stored values are trimmed.
        const PloiAccount added =
            await(store.addAccount(QStringLiteral("  Agency "), AccountColor::green, tokenA + QStringLiteral("\n")));

        QCOMPARE(added.name, QStringLiteral("Agency"));
        QCOMPARE(added.color, AccountColor::green);
        // The id must be an upper-case UUID of the 8-4-4-4-12 form.
        static const QRegularExpression uuid(
            QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
        QVERIFY2(uuid.match(added.id).hasMatch(), qPrintable(added.id));
        QCOMPARE(store.accounts(), QList<PloiAccount>{added});
        // The add emits accountsChanged once.
        QCOMPARE(accountsChanged.count(), 1);
        QCOMPARE(await(f->tokens.token(added.id)), std::optional<QString>(tokenA));
        // The untrimmed token never reaches the service factory, so trimming happens before Ploi
        // is asked.
        QVERIFY(!f->requestedTokens.contains(tokenA + QStringLiteral("\n")));
        QCOMPARE(PloiAccount::decodeList(*f->reopenDefaults()->data(ServerStore::accountsKey())),
                 std::optional<QList<PloiAccount>>(QList<PloiAccount>{added}));
        // The token check and the refresh each list the servers.
        QCOMPARE(f->ploi(tokenA).requestCount("GET", "/api/servers"), 2);
        // The refresh after the add records the server under the new account's id.
        QCOMPARE(store.serversOfAccount(added.id).size(), 1);
    }

    // Adding fails either when Ploi refuses the token or when the token store refuses the write.
    void addAccountFailuresStoreNothing_data()
    {
        QTest::addColumn<bool>("tokenRefused");
        QTest::newRow("token refused by Ploi") << true;
        QTest::newRow("secret store refuses the write") << false;
    }
    void addAccountFailuresStoreNothing()
    {
        QFETCH(bool, tokenRefused);
        // In the refused row, "wrong" has no fake server of its own, so the factory sends it to
        // the one answering 401.
        if (!tokenRefused)
            f->ploi(tokenA).on("GET", "/api/servers", FakePloiServer::page({}));
        // Only the second row makes the token store refuse writes.
        f->tokens.failWrites = !tokenRefused;
        ServerStore &store = f->makeStore();

        // threw is set only when the error matches the row's expected kind, so an error of the
        // wrong kind also fails.
        bool threw = false;
        try {
            await(store.addAccount(QStringLiteral("Agency"), AccountColor::blue,
                                   tokenRefused ? QStringLiteral("wrong") : tokenA));
        } catch (const PloiAPIError &error) {
            threw = tokenRefused && error.kind() == PloiAPIError::unauthorized;
        } catch (const Error &error) {
            // The secret store refuses to take the token out again too, so it cannot rule out that it holds it.
            threw = !tokenRefused
                && error.userMessage()
                    == TestTokenStore::WriteError().userMessage() + u" The keyring may still hold the new token."_qs;
        }
        QVERIFY(threw);
        QVERIFY(store.accounts().isEmpty());
        // The accounts key is still absent from the file, so nothing was saved.
        QVERIFY(!f->reopenDefaults()->object(ServerStore::accountsKey()));
    }

    // An edit with a blank token renames the account but keeps its token, its last refresh error,
    // and makes no request.
    void updateAccountWithoutTokenKeepsErrorAndDoesNotRefresh()
    {
        const PloiAccount a = account(QStringLiteral("A"), QStringLiteral("Old"));
        f->seedAccounts({{a, tokenA}});
        // A 500 from Ploi leaves an error recorded against account a after the refresh.
        f->ploi(tokenA).on("GET", "/api/servers", FakePloiServer::json(500, QByteArrayLiteral("{}")));
        ServerStore &store = f->makeStore();
        await(store.refresh());
        const QString error = store.errors().value(a.id);
        QVERIFY(!error.isEmpty());
        // The request count before the edit; an equal count after it means no refresh ran.
        const int requests = f->ploi(tokenA).requestCount();

        // A token of only blanks is treated like no token.
        await(store.updateAccount(a.id, QStringLiteral(" New "), AccountColor::pink, QStringLiteral("  ")));

        QCOMPARE(store.accounts(), (QList<PloiAccount>{account(a.id, QStringLiteral("New"), AccountColor::pink)}));
        QCOMPARE(store.errors().value(a.id), error);
        QCOMPARE(f->ploi(tokenA).requestCount(), requests);
        QCOMPARE(await(f->tokens.token(a.id)), std::optional<QString>(tokenA));
        QCOMPARE(PloiAccount::decodeList(*f->reopenDefaults()->data(ServerStore::accountsKey()))->first().name,
                 QStringLiteral("New"));
    }

    // A new token drops the old rate-limit pause and error, and a refresh runs at once with the
    // new token.
    void updateAccountWithNewTokenClearsErrorAndPauseThenRefreshes()
    {
        const PloiAccount a = account(QStringLiteral("A"), QStringLiteral("Agency"));
        f->seedAccounts({{a, tokenA}});
        // A 429 with Retry-After 600 makes the refresh pause account a.
        f->ploi(tokenA).on("GET", "/api/servers",
                           FakePloiServer::json(429, QByteArrayLiteral("{}")).withHeader("Retry-After", "600"));
        const QString tokenB = QStringLiteral("token-b");
        f->ploi(tokenB).on("GET", "/api/servers", FakePloiServer::page({serverJson(7, QStringLiteral("db"))}));
        f->ploi(tokenB).on("GET", sitesPath(7), FakePloiServer::page({}));
        ServerStore &store = f->makeStore();
        await(store.refresh());
        QVERIFY(store.pausedUntil().contains(a.id));

        // The trailing blank is trimmed, so tokenB is stored exactly.
        await(store.updateAccount(a.id, QStringLiteral("Agency"), AccountColor::blue, tokenB + QStringLiteral(" ")));

        QVERIFY(!store.pausedUntil().contains(a.id));
        QVERIFY(!store.errors().contains(a.id));
        QCOMPARE(await(f->tokens.token(a.id)), std::optional<QString>(tokenB));
        // The refresh ran despite the old pause: it was forgotten with the old token.
        QCOMPARE(f->ploi(tokenB).requestCount("GET", "/api/servers"), 2);
        // The refresh with tokenB records its one server under a.
        QCOMPARE(store.serversOfAccount(a.id).size(), 1);
    }

    // A token Ploi refuses leaves the account, its token and the signal untouched. Editing an
    // unknown id is a silent no-op.
    void updateAccountRefusedTokenChangesNothing()
    {
        const PloiAccount a = account(QStringLiteral("A"), QStringLiteral("Agency"));
        f->seedAccounts({{a, tokenA}});
        ServerStore &store = f->makeStore();
        QSignalSpy accountsChanged(&store, &ServerStore::accountsChanged);

        try {
            // "refused" has no fake server, so it gets 401.
            await(store.updateAccount(a.id, QStringLiteral("Renamed"), AccountColor::gray, QStringLiteral("refused")));
            QFAIL("the refused token was accepted");
        } catch (const PloiAPIError &error) {
            QCOMPARE(error.kind(), PloiAPIError::unauthorized);
        }
        QCOMPARE(store.accounts(), QList<PloiAccount>{a});
        QCOMPARE(accountsChanged.count(), 0);
        QCOMPARE(await(f->tokens.token(a.id)), std::optional<QString>(tokenA));

        // An unknown id does not throw and emits nothing.
        await(store.updateAccount(QStringLiteral("unknown"), QStringLiteral("X"), AccountColor::gray,
                                           std::nullopt));
        QCOMPARE(accountsChanged.count(), 0);
    }

    // Removing an account drops its servers, sites, watches and token, but only once the token is
    // gone.
    void removeAccountDropsItsDataOrNothingWhenTheTokenStays()
    {
        const PloiAccount a = account(QStringLiteral("A"), QStringLiteral("Agency"));
        f->seedAccounts({{a, tokenA}});
        f->ploi(tokenA).on("GET", "/api/servers", FakePloiServer::page({serverJson(1, QStringLiteral("web"))}));
        f->ploi(tokenA).on("GET", sitesPath(1), FakePloiServer::page({siteJson(10, 1, QStringLiteral("a.test"))}));
        ServerStore &store = f->makeStore();
        await(store.refresh());
        QCOMPARE(store.sites().size(), 1);

        // The token store refuses to delete the token, so the removal stops before anything is
        // dropped.
        f->tokens.failWrites = true;
        try {
            await(store.removeAccount(a.id));
            QFAIL("a refused removal was reported as success");
        } catch (const Error &error) {
            QCOMPARE(error.userMessage(),
                TestTokenStore::WriteError().userMessage() + u" The API token may be missing from the keyring."_qs);
        }
        QCOMPARE(store.accounts().size(), 1);
        QCOMPARE(store.servers().size(), 1);

        // The retry removes the account and empties every collection tied to it.
        f->tokens.failWrites = false;
        await(store.removeAccount(a.id));
        QVERIFY(store.accounts().isEmpty());
        QVERIFY(store.servers().isEmpty());
        QVERIFY(store.sites().isEmpty());
        QVERIFY(store.accountServers().isEmpty());
        QVERIFY(store.serverWatches().isEmpty());
        QVERIFY(!await(f->tokens.token(a.id)));
    }

    // The auto-refresh loop keeps running while any account remains; removing the last one clears
    // the handle and asks the loop to stop.
    void removingTheLastAccountStopsTheLoop()
    {
        const PloiAccount a = account(QStringLiteral("A"), QStringLiteral("Agency"));
        const PloiAccount b = account(QStringLiteral("B"), QStringLiteral("Brand"));
        f->seedAccounts({{a, tokenA}, {b, QStringLiteral("token-b")}});
        ServerStore &store = f->makeStore();
        store.startAutoRefresh();
        // The test keeps its own copy of the handle, so it can check stop_requested after the
        // store lets go of it.
        const ServerStore::JobHandle loop = store.autoRefresh();
        QVERIFY(loop);

        await(store.removeAccount(a.id));
        QCOMPARE(store.autoRefresh(), loop);
        QVERIFY(!loop->stop_requested());

        await(store.removeAccount(b.id));
        QVERIFY(!store.autoRefresh());
        QVERIFY(loop->stop_requested());
    }

    // Each row names a server id, the token left for account a after the refresh ("-" means none),
    // and the failure kind expected.
    void serviceForServerFailures_data()
    {
        QTest::addColumn<qint64>("serverID");
        QTest::addColumn<QString>("tokenAfterRefresh"); // "-" removes it
        QTest::addColumn<int>("failure");
        // Server 99 belongs to no account after the refresh, so the failure is a server error with
        // status 404.
        QTest::newRow("no owner") << qint64(99) << tokenA << int(PloiAPIError::server);
        QTest::newRow("token removed") << qint64(1) << QStringLiteral("-") << int(PloiAPIError::unauthorized);
        // An empty stored token fails like a missing one, as unauthorized.
        QTest::newRow("empty token") << qint64(1) << QString() << int(PloiAPIError::unauthorized);
    }
    void serviceForServerFailures()
    {
        QFETCH(qint64, serverID);
        QFETCH(QString, tokenAfterRefresh);
        QFETCH(int, failure);
        const PloiAccount a = account(QStringLiteral("A"), QStringLiteral("Agency"));
        f->seedAccounts({{a, tokenA}});
        f->ploi(tokenA).on("GET", "/api/servers", FakePloiServer::page({serverJson(1, QStringLiteral("web"))}));
        f->ploi(tokenA).on("GET", sitesPath(1), FakePloiServer::page({}));
        ServerStore &store = f->makeStore();
        // The refresh makes server 1 known as account a's before the token changes.
        await(store.refresh());
        const std::optional<QString> token =
            tokenAfterRefresh == u"-" ? std::nullopt : std::optional<QString>(tokenAfterRefresh);
        // The token changes after the refresh, so the outcome depends on the token stored when
        // serviceForServer is called.
        await(f->tokens.setToken(token, a.id));

        try {
            await(store.serviceForServer(serverID));
            QFAIL("no failure");
        } catch (const PloiAPIError &error) {
            QCOMPARE(int(error.kind()), failure);
            // Only the server failure carries a status code to check.
            if (error.kind() == PloiAPIError::server)
                QCOMPARE(error.statusCode(), 404);
        }
    }

    // A token stored with blanks around it reaches the service factory exactly as stored.
    void serviceForServerPassesTheTokenAsStored()
    {
        const QString padded = QStringLiteral(" padded ");
        const PloiAccount a = account(QStringLiteral("A"), QStringLiteral("Agency"));
        // The fake server is registered under the padded string, so any trimming would send
        // requests to the 401 server.
        f->seedAccounts({{a, padded}});
        f->ploi(padded).on("GET", "/api/servers", FakePloiServer::page({serverJson(1, QStringLiteral("web"))}));
        f->ploi(padded).on("GET", sitesPath(1), FakePloiServer::page({}));
        ServerStore &store = f->makeStore();
        await(store.refresh());
        // Clearing leaves only the tokens asked for by the call below.
        f->requestedTokens.clear();

        QVERIFY(await(store.serviceForServer(1)));
        // Exactly one request for a service, with the padded token, untrimmed, unlike tokens typed
        // into addAccount.
        QCOMPARE(f->requestedTokens, QStringList{padded});
    }

private:
    // Built in init and reset in cleanup, so every test gets its own fixture.
    std::unique_ptr<StoreFixture> f;
};

// Runs the tests with a core application and no GUI; the moc include supplies the Q_OBJECT code
// for this class.
QTEST_GUILESS_MAIN(StoreAccountsTest)
#include "StoreAccountsTest.moc"
