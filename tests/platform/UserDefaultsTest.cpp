/*
 * Checks UserDefaults, a key-value settings store kept in a file. Values set and synced must come
 * back with the same QVariant type after reopening, and typed and lenient readers must convert or
 * refuse stored values as the rows say. Lookups put the command-line argument domain over stored
 * values and stored values over registered defaults, and neither outer layer is ever written to
 * the file. It also covers named suites, saves that rename a new file into place, and failed
 * saves. initTestCase points XDG_CONFIG_HOME into a temporary home, so standard() and suite()
 * files land there.
 */
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace vantry;

namespace {

// Returns the file's inode, or 0 when stat fails. A changed inode shows that the path now names a
// different file.
ino_t inodeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

class UserDefaultsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    // Every file a test writes goes under the temporary home, which is removed when the test
    // object is destroyed.
    QString path(const QString &name) const { return m_home.filePath(name); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // The suites test expects its files under config in this temporary home.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(u"config"_qs)));
    }

    void valuesKeepTheirType_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("int") << QVariant(120);
        QTest::newRow("qint64") << QVariant(qint64(1) << 40);
        // -9007199254740993 is beyond what a double holds exactly. It survives the round trip only
        // if stored as an integer and never passed through a double.
        QTest::newRow("negative qint64") << QVariant(qint64(-9007199254740993));
        QTest::newRow("double") << QVariant(120.5);
        // A whole double such as 120.0 must come back as a double, not as the int 120.
        QTest::newRow("whole double") << QVariant(120.0);
        QTest::newRow("true") << QVariant(true);
        QTest::newRow("false") << QVariant(false);
        QTest::newRow("text like a number") << QVariant(u"120"_qs);
        QTest::newRow("text like a Boolean") << QVariant(u"true"_qs);
        // Texts that look like numbers, Booleans or INI markup must all come back as the same
        // text.
        QTest::newRow("text with INI syntax") << QVariant(u"@Variant(x) = ; # [group]\nnext\\line"_qs);
        QTest::newRow("empty text") << QVariant(QString());
        // Raw bytes including a NUL and 0xff. sizeof raw - 1 drops only the terminator the literal
        // adds and keeps the embedded NUL.
        static const char raw[] = "[{\"id\":\"a\"}]\0\xff\n";
        QTest::newRow("data") << QVariant(QByteArray(raw, sizeof raw - 1));
        QTest::newRow("empty data") << QVariant(QByteArray(""));
        QTest::newRow("list of ints") << QVariant(QVariantList{3, 1, 2});
        QTest::newRow("mixed list") << QVariant(QVariantList{qint64(1), u"2"_qs, 3.5, QVariantList{true}});
        QTest::newRow("empty list") << QVariant(QVariantList{});
    }

    void valuesKeepTheirType()
    {
        QFETCH(QVariant, value);
        // Each row writes its own file named after its tag, so no row sees another row's value.
        const QString file = path(u"types/%1.conf"_qs.arg(QString::fromUtf8(QTest::currentDataTag())));
        {
            auto defaults = UserDefaults::atPath(file);
            defaults->set(u"key"_qs, value);
            // The value reads back unchanged in memory even before sync.
            QCOMPARE(defaults->object(u"key"_qs), std::optional<QVariant>(value));
            QVERIFY(defaults->sync());
        }
        const auto reopened = UserDefaults::atPath(file);
        const std::optional<QVariant> read = reopened->object(u"key"_qs);
        QVERIFY(read);
        // The type is compared separately because QVariant equality converts between numeric
        // types: int 120 and double 120.0 compare equal.
        QCOMPARE(read->metaType(), value.metaType());
        QCOMPARE(*read, value);
    }

    void typedReads_data()
    {
        QTest::addColumn<QVariant>("value"); // invalid: the key is absent
        QTest::addColumn<bool>("isData");
        QTest::addColumn<bool>("isArray");
        QTest::addColumn<bool>("isString");
        // For an absent key, all three typed readers give nothing.
        QTest::newRow("absent") << QVariant() << false << false << false;
        QTest::newRow("data") << QVariant(QByteArray("[]")) << true << false << false;
        QTest::newRow("array") << QVariant(QVariantList{1, 2}) << false << true << false;
        // The text "[]" reads only as a string. The typed readers do not convert between bytes,
        // lists and text.
        QTest::newRow("text") << QVariant(u"[]"_qs) << false << false << true;
        // Numbers and Booleans are none of data, array or string.
        QTest::newRow("integer") << QVariant(5) << false << false << false;
        QTest::newRow("Boolean") << QVariant(true) << false << false << false;
    }

    void typedReads()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, isData);
        QFETCH(bool, isArray);
        QFETCH(bool, isString);
        const QString file = path(u"typed/%1.conf"_qs.arg(QString::fromUtf8(QTest::currentDataTag())));
        {
            auto defaults = UserDefaults::atPath(file);
            defaults->set(u"key"_qs, value);
            QVERIFY(defaults->sync());
        }
        const auto defaults = UserDefaults::atPath(file);
        QCOMPARE(defaults->data(u"key"_qs).has_value(), isData);
        QCOMPARE(defaults->array(u"key"_qs).has_value(), isArray);
        QCOMPARE(defaults->string(u"key"_qs).has_value(), isString);
        if (isData)
            QCOMPARE(*defaults->data(u"key"_qs), value.toByteArray());
        if (isArray)
            QCOMPARE(*defaults->array(u"key"_qs), value.toList());
        if (isString)
            QCOMPARE(*defaults->string(u"key"_qs), value.toString());
    }

    void lenientReads_data()
    {
        QTest::addColumn<QVariant>("value"); // invalid: the key is absent
        QTest::addColumn<bool>("boolean");
        QTest::addColumn<qint64>("integer");
        QTest::addColumn<double>("number");
        QTest::newRow("absent") << QVariant() << false << qint64(0) << 0.0;
        // Rows give expected results for boolValue, integerValue and doubleValue. The words YES,
        // NO, true and false count as Booleans, and texts parse as numbers. " 42abc" reads its
        // leading 42 after the space. Doubles truncate for integerValue, so 2.75 gives 2 and 0.25
        // gives 0 while still reading true. Data and arrays read as false and 0.
        QTest::newRow("YES") << QVariant(u"YES"_qs) << true << qint64(0) << 0.0;
        QTest::newRow("NO") << QVariant(u"NO"_qs) << false << qint64(0) << 0.0;
        QTest::newRow("true") << QVariant(u"true"_qs) << true << qint64(0) << 0.0;
        QTest::newRow("false") << QVariant(u"false"_qs) << false << qint64(0) << 0.0;
        QTest::newRow("text 1") << QVariant(u"1"_qs) << true << qint64(1) << 1.0;
        QTest::newRow("text 0") << QVariant(u"0"_qs) << false << qint64(0) << 0.0;
        QTest::newRow("text 120") << QVariant(u"120"_qs) << true << qint64(120) << 120.0;
        QTest::newRow("text 90.5") << QVariant(u"90.5"_qs) << true << qint64(90) << 90.5;
        QTest::newRow("text -3") << QVariant(u"-3"_qs) << true << qint64(-3) << -3.0;
        QTest::newRow("leading number") << QVariant(u" 42abc"_qs) << true << qint64(42) << 42.0;
        QTest::newRow("word") << QVariant(u"abc"_qs) << false << qint64(0) << 0.0;
        QTest::newRow("int 0") << QVariant(0) << false << qint64(0) << 0.0;
        QTest::newRow("int 2") << QVariant(2) << true << qint64(2) << 2.0;
        QTest::newRow("double 2.75") << QVariant(2.75) << true << qint64(2) << 2.75;
        QTest::newRow("double 0.25") << QVariant(0.25) << true << qint64(0) << 0.25;
        QTest::newRow("Boolean true") << QVariant(true) << true << qint64(1) << 1.0;
        QTest::newRow("data") << QVariant(QByteArray("1")) << false << qint64(0) << 0.0;
        QTest::newRow("array") << QVariant(QVariantList{1}) << false << qint64(0) << 0.0;
    }

    void lenientReads()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, boolean);
        QFETCH(qint64, integer);
        QFETCH(double, number);
        auto defaults = UserDefaults::atPath(path(u"lenient.conf"_qs));
        defaults->set(u"key"_qs, value);
        QCOMPARE(defaults->boolValue(u"key"_qs), boolean);
        QCOMPARE(defaults->integerValue(u"key"_qs), integer);
        QCOMPARE(defaults->doubleValue(u"key"_qs), number);
    }

    // A file written by hand holds plain texts; they read the way the argument domain's texts do.
    void handWrittenFile()
    {
        const QString file = path(u"hand.conf"_qs);
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("[General]\nrefreshInterval=60\nVantryDemo=YES\n");
        out.close();
        const auto defaults = UserDefaults::atPath(file);
        // The hand-written file holds the text "60", which doubleValue parses. boolValue reads YES
        // as true, and string returns "60" as written, so values without a type marker are plain
        // texts.
        QCOMPARE(defaults->doubleValue(u"refreshInterval"_qs), 60.0);
        QVERIFY(defaults->boolValue(u"VantryDemo"_qs));
        QCOMPARE(defaults->string(u"refreshInterval"_qs), std::optional<QString>(u"60"_qs));
    }

    void registeredDefaultsAreNeverWritten()
    {
        const QString file = path(u"registered.conf"_qs);
        {
            auto defaults = UserDefaults::atPath(file);
            // Registered defaults answer reads when nothing is stored, but they live only in
            // memory.
            defaults->registerDefaults({{u"refreshInterval"_qs, 120.0}, {u"deployNotifications"_qs, true}});
            QCOMPARE(defaults->doubleValue(u"refreshInterval"_qs), 120.0);
            QVERIFY(defaults->boolValue(u"deployNotifications"_qs));

            defaults->set(u"deployNotifications"_qs, false);
            QVERIFY(!defaults->boolValue(u"deployNotifications"_qs));
            defaults->set(u"unrelated"_qs, 1);
            QVERIFY(defaults->sync());
        }
        const auto reopened = UserDefaults::atPath(file);
        // After sync and reopening, refreshInterval is absent because the registered default was
        // never written. deployNotifications holds the false that was set.
        QCOMPARE(reopened->object(u"refreshInterval"_qs), std::nullopt);
        QCOMPARE(reopened->object(u"deployNotifications"_qs), std::optional<QVariant>(false));

        // Removing the stored value lets the registered default answer again.
        reopened->registerDefaults({{u"deployNotifications"_qs, true}});
        // remove drops the stored false, so the registered true answers again. After sync, the key
        // is gone from the file too.
        reopened->remove(u"deployNotifications"_qs);
        QVERIFY(reopened->boolValue(u"deployNotifications"_qs));
        QVERIFY(reopened->sync());
        QCOMPARE(UserDefaults::atPath(file)->object(u"deployNotifications"_qs), std::nullopt);
    }

    void parseArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QVariantMap>("expected");
        // parseArguments skips the first element as the program name and takes "-Key value" pairs.
        QTest::newRow("demo") << QStringList{u"vantry"_qs, u"-VantryDemo"_qs, u"YES"_qs}
                              << QVariantMap{{u"VantryDemo"_qs, u"YES"_qs}};
        QTest::newRow("two pairs")
            << QStringList{u"/usr/bin/vantry"_qs, u"-VantryDemo"_qs, u"YES"_qs, u"-VantryDemoAccounts"_qs, u"1"_qs}
            << QVariantMap{{u"VantryDemo"_qs, u"YES"_qs}, {u"VantryDemoAccounts"_qs, u"1"_qs}};
        // "file.txt" comes before any key and "c" follows a completed pair, so both are skipped.
        QTest::newRow("stray words skipped")
            << QStringList{u"vantry"_qs, u"file.txt"_qs, u"-A"_qs, u"b"_qs, u"c"_qs}
            << QVariantMap{{u"A"_qs, u"b"_qs}};
        // The double-dash switch yields no pair of its own, and the pair after it is still read.
        QTest::newRow("switch before a pair")
            << QStringList{u"vantry"_qs, u"--autostart"_qs, u"-VantryDemo"_qs, u"YES"_qs}
            << QVariantMap{{u"VantryDemo"_qs, u"YES"_qs}};
        // A key at the end with no value is dropped, and the program-only row shows that the first
        // element is skipped even when it looks like a key.
        QTest::newRow("key without value") << QStringList{u"vantry"_qs, u"-VantryDemo"_qs} << QVariantMap{};
        QTest::newRow("program only") << QStringList{u"-VantryDemo"_qs} << QVariantMap{};
        // A lone dash names no key, so its following word is not taken.
        QTest::newRow("lone dash") << QStringList{u"vantry"_qs, u"-"_qs, u"x"_qs} << QVariantMap{};
        QTest::newRow("empty") << QStringList{} << QVariantMap{};
    }

    void parseArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QVariantMap, expected);
        QCOMPARE(UserDefaults::parseArguments(arguments), expected);
    }

    void argumentDomainWinsAndIsNeverWritten()
    {
        const QString file = path(u"arguments.conf"_qs);
        {
            auto defaults = UserDefaults::atPath(file);
            defaults->registerDefaults({{u"VantryDemoAccounts"_qs, 2}});
            defaults->set(u"VantryDemo"_qs, false);
            // The argument domain is set last. Its texts "YES" and "1" beat the stored false and
            // the registered 2, read leniently.
            defaults->setArgumentDomain(UserDefaults::parseArguments(
                {u"vantry"_qs, u"-VantryDemo"_qs, u"YES"_qs, u"-VantryDemoAccounts"_qs, u"1"_qs}));
            QVERIFY(defaults->boolValue(u"VantryDemo"_qs));
            QCOMPARE(defaults->integerValue(u"VantryDemoAccounts"_qs), 1);

            defaults->set(u"VantryDemo"_qs, false); // a write does not override the command line
            QVERIFY(defaults->boolValue(u"VantryDemo"_qs));
            QVERIFY(defaults->sync());
        }
        const auto reopened = UserDefaults::atPath(file);
        // The reopened file holds the false that was set and no VantryDemoAccounts, so neither
        // argument values nor registered defaults were written.
        QCOMPARE(reopened->object(u"VantryDemo"_qs), std::optional<QVariant>(false));
        QCOMPARE(reopened->object(u"VantryDemoAccounts"_qs), std::nullopt);
    }

    void suites()
    {
        const QString config = m_home.filePath(u"config"_qs);
        auto standard = UserDefaults::standard();
        auto demo = UserDefaults::suite(u"com.corvanek.vantry.demo"_qs);
        QVERIFY(demo);
        // The standard store lives in config as the application identifier plus ".conf", and a
        // suite as its name plus ".conf".
        QCOMPARE(standard->filePath(), config + u"/com.corvanek.vantry.conf"_qs);
        QCOMPARE(demo->filePath(), config + u"/com.corvanek.vantry.demo.conf"_qs);

        demo->set(u"ploiAccounts"_qs, QByteArray("[]"));
        standard->set(u"favoriteSiteIDs"_qs, QVariantList{qint64(7)});
        QVERIFY(demo->sync());
        QVERIFY(standard->sync()); // the directory is created on the first write
        // The two stores are separate: neither sees the other's key.
        QCOMPARE(standard->object(u"ploiAccounts"_qs), std::nullopt);
        QCOMPARE(demo->object(u"favoriteSiteIDs"_qs), std::nullopt);

        // A second suite object with the same name reads what the first one synced.
        const auto again = UserDefaults::suite(u"com.corvanek.vantry.demo"_qs);
        QCOMPARE(again->data(u"ploiAccounts"_qs), std::optional<QByteArray>("[]"));
    }

    void suiteNames_data()
    {
        QTest::addColumn<QString>("name");
        // Each of these names is refused: the empty name, names that leave config or go into a
        // subfolder, a hidden name, and the standard store's own name.
        QTest::newRow("empty") << QString();
        QTest::newRow("parent directory") << u"../elsewhere"_qs;
        QTest::newRow("sub directory") << u"a/b"_qs;
        QTest::newRow("hidden") << u".hidden"_qs;
        QTest::newRow("the standard store") << u"com.corvanek.vantry"_qs;
    }

    void suiteNames()
    {
        QFETCH(QString, name);
        QVERIFY(!UserDefaults::suite(name));
    }

    void writesReplaceTheFile()
    {
        const QString file = path(u"atomic.conf"_qs);
        auto defaults = UserDefaults::atPath(file);
        defaults->set(u"a"_qs, 1);
        QVERIFY(defaults->sync());
        // Records the inode of the file that the first sync created.
        const ino_t before = inodeOf(file);
        QVERIFY(before != 0);

        defaults->set(u"a"_qs, 2);
        QVERIFY(defaults->sync());
        // A new file renamed into place, never the old one rewritten: a crash mid-write leaves the old file whole.
        QVERIFY(inodeOf(file) != before);
        // The pattern matches any name that starts with "atomic.conf" and has at least one more
        // character, so no temporary sibling may be left behind.
        const QStringList leftovers = QFileInfo(file).dir().entryList({u"atomic.conf?*"_qs}, QDir::Files);
        QVERIFY2(leftovers.isEmpty(), qPrintable(leftovers.join(u", "_qs)));
        QCOMPARE(UserDefaults::atPath(file)->integerValue(u"a"_qs), 2);
    }

    // A save that fails puts back what the file held under the key, or its absence: never a registered default or
    // a command-line value, which the next successful save would otherwise write into the file for good.
    void failedSavePutsBackWhatTheFileHeld_data()
    {
        QTest::addColumn<QVariant>("inFile"); // invalid: absent
        QTest::addColumn<QVariant>("registered"); // invalid: none
        QTest::addColumn<QVariant>("argument"); // invalid: none
        QTest::newRow("file value") << QVariant(60.0) << QVariant() << QVariant();
        QTest::newRow("registered default") << QVariant() << QVariant(120.0) << QVariant();
        QTest::newRow("argument value") << QVariant() << QVariant() << QVariant(u"30"_qs);
        QTest::newRow("argument over file value") << QVariant(60.0) << QVariant(120.0) << QVariant(u"30"_qs);
        QTest::newRow("absent") << QVariant() << QVariant() << QVariant();
    }

    void failedSavePutsBackWhatTheFileHeld()
    {
        QFETCH(QVariant, inFile);
        QFETCH(QVariant, registered);
        QFETCH(QVariant, argument);
        const QString key = u"refreshInterval"_qs;
        // Each row gets its own folder, because the row later puts a folder in place of its file.
        const QString file = path(u"put-back/%1/settings.conf"_qs.arg(QString::fromUtf8(QTest::currentDataTag())));
        {
            auto writer = UserDefaults::atPath(file);
            // In rows where inFile is invalid, the key ends up absent from the file, as the final
            // check on the reopened file expects.
            writer->set(key, inFile);
            writer->set(u"other"_qs, 1);
            QVERIFY(writer->sync());
        }
        auto defaults = UserDefaults::atPath(file);
        if (registered.isValid())
            defaults->registerDefaults({ { key, registered } });
        if (argument.isValid())
            defaults->setArgumentDomain({ { key, argument } });
        // seen is what reads give before the failed save, from whichever layer answers.
        const std::optional<QVariant> seen = defaults->object(key);
        const std::optional<QVariant> held = inFile.isValid() ? std::optional<QVariant>(inFile) : std::nullopt;

        // A folder in place of the file: no save can replace it, whoever runs the test.
        const QString away = file + u".away"_qs;
        QVERIFY(QFile::rename(file, away));
        QVERIFY(QDir().mkpath(file));
        // save stores the value and writes the file at once. With a folder at the file's path, it
        // throws SaveError.
        QVERIFY_THROWS_EXCEPTION(SettingsStorage::SaveError, defaults->save(key, 300.0));
        // After the failure, reads match what they were before, and storedObject holds the file's
        // value or its absence. It holds neither the 300 nor a registered or argument value.
        QCOMPARE(defaults->object(key), seen);
        QCOMPARE(defaults->storedObject(key), held);

        // Writable again: a save of another key writes the file, and this key as the file held it.
        QVERIFY(QDir().rmdir(file));
        QVERIFY(QFile::rename(away, file));
        // Saving another key rewrites the whole file, which includes refreshInterval exactly as
        // the file held it.
        defaults->save(u"favoriteSiteIDs"_qs, QVariantList { qint64(4) });
        // The instance is destroyed before reopening, so the checks read only what the file holds.
        defaults.reset();
        const auto reopened = UserDefaults::atPath(file);
        QCOMPARE(reopened->object(key), held);
        QCOMPARE(reopened->object(u"favoriteSiteIDs"_qs), std::optional<QVariant>(QVariantList { qint64(4) }));
    }

    void failedWriteIsReported()
    {
        // The directory the file should go into is a regular file, so nothing can be written (even as root).
        QFile blocker(path(u"not-a-directory"_qs));
        // A plain file sits where the settings folder should be.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        auto defaults = UserDefaults::atPath(path(u"not-a-directory/settings.conf"_qs));
        defaults->set(u"a"_qs, 1);
        // sync reports the failure by returning false, whereas save throws.
        QVERIFY(!defaults->sync());
        QCOMPARE(defaults->integerValue(u"a"_qs), 1); // the value is not lost from memory
    }
};

QTEST_GUILESS_MAIN(UserDefaultsTest)
#include "UserDefaultsTest.moc"
