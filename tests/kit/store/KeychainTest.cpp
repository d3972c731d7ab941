/*
 * Exercises Keychain and KeychainTokenStore against the session's real secret store, under a
 * service name holding this process's id so each run keeps to its own items. Keychain reads,
 * writes and removes items by account name. KeychainTokenStore keeps each account's token in the
 * item named ploi-api-token. plus the id; it trims the token and deletes the item when nothing is
 * left. storeRaw writes items with secret-tool directly to check how stored bytes are read back,
 * and KeychainError's text is checked for each kind of status.
 */
#include "kit/store/Keychain.h"
#include "kit/store/KeychainError.h"
#include "kit/store/KeychainTokenStore.h"
#include "support/Await.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

using namespace vantry;
using vantry::test::await;

// Runs against the session's real secret store (scripts/with-session-bus); each run uses its own service name.
class KeychainTest : public QObject
{
    Q_OBJECT

    const QString m_service = u"com.corvanek.vantry.test-%1"_qs.arg(QCoreApplication::applicationPid());
    // Each call on this keychain gets a 10 s time limit.
    const Keychain m_keychain{m_service, std::chrono::seconds(10)};

    // Stores raw bytes under the item account the way the secret store's Qt client lays items out.
    static bool storeRaw(const QString &service, const QString &account, const QByteArray &base64)
    {
        QProcess tool;
        tool.start(u"secret-tool"_qs, {u"store"_qs, u"--label=raw"_qs, u"user"_qs, account, u"server"_qs, service,
                                       u"type"_qs, u"base64"_qs});
        if (!tool.waitForStarted(30000))
            return false;
        tool.write(base64);
        // Closing the write channel ends the secret's input, so secret-tool can finish.
        tool.closeWriteChannel();
        // False when secret-tool does not finish within 30 s, crashes or exits with a non-zero
        // code.
        return tool.waitForFinished(30000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    }

private Q_SLOTS:
    void writeReadReplaceDelete()
    {
        const QString account = u"round-trip"_qs;
        // Nothing is stored yet, since the service name is new for this run.
        QCOMPARE(await(m_keychain.read(account)), std::nullopt);

        await(m_keychain.write(u"first"_qs, account));
        QCOMPARE(await(m_keychain.read(account)), std::optional<QString>(u"first"_qs));

        // Accented letters, a check mark and a character outside the Basic Multilingual Plane must
        // all survive the round trip.
        const QString unicode = u"t\u00f6k\u00e9n \u2713 \U0001F511"_qs;
        await(m_keychain.write(unicode, account));
        QCOMPARE(await(m_keychain.read(account)), std::optional<QString>(unicode));

        await(m_keychain.remove(account));
        await(m_keychain.remove(account)); // a missing item is no failure
        QCOMPARE(await(m_keychain.read(account)), std::nullopt);
    }

    void servicesAreSeparate()
    {
        const Keychain other(m_service + u".other"_qs, std::chrono::seconds(10));
        await(m_keychain.write(u"mine"_qs, u"shared-name"_qs));
        // The same account name under another service finds nothing, and removing it there leaves
        // this service's item alone.
        QCOMPARE(await(other.read(u"shared-name"_qs)), std::nullopt);
        await(other.remove(u"shared-name"_qs));
        QCOMPARE(await(m_keychain.read(u"shared-name"_qs)), std::optional<QString>(u"mine"_qs));
        await(m_keychain.remove(u"shared-name"_qs));
    }

    // Each row starts from a stored "old" token; "stored" is what the item holds afterwards (none: deleted).
    void setTokenTrims_data()
    {
        QTest::addColumn<std::optional<QString>>("token");
        QTest::addColumn<std::optional<QString>>("stored");

        const auto some = [](const QString &text) { return std::optional<QString>(text); };
        QTest::newRow("plain") << some(u"abc123"_qs) << some(u"abc123"_qs);
        QTest::newRow("spaces and a line break") << some(u"  abc123 \n"_qs) << some(u"abc123"_qs);
        // No-break space, line and paragraph separators, tab, ideographic space and CR LF at
        // either end are all trimmed.
        QTest::newRow("unicode spaces and separators")
            << some(u"\u00a0\u2028\tabc123\u3000\r\n\u2029"_qs) << some(u"abc123"_qs);
        QTest::newRow("inner space kept") << some(u" ab c "_qs) << some(u"ab c"_qs);
        // A token that is blank after trimming removes the item instead of storing an empty
        // secret.
        QTest::newRow("only spaces deletes") << some(u"  \n\t "_qs) << std::optional<QString>();
        QTest::newRow("empty deletes") << some(QString()) << std::optional<QString>();
        QTest::newRow("none deletes") << std::optional<QString>() << std::optional<QString>();
    }

    void setTokenTrims()
    {
        QFETCH(std::optional<QString>, token);
        QFETCH(std::optional<QString>, stored);

        KeychainTokenStore store(m_keychain);
        // The row tag gives each row its own account id, so rows never see each other's items.
        const QString accountID = u"3f2a7c1e-0000-4000-8000-"_qs + QString::fromUtf8(QTest::currentDataTag());
        // KeychainTokenStore's item name for that account, read directly through m_keychain below.
        const QString item = u"ploi-api-token."_qs + accountID;

        // Starting from a stored token shows that the deleting rows really remove it.
        await(store.setToken(u"old"_qs, accountID));
        QCOMPARE(await(m_keychain.read(item)), std::optional<QString>(u"old"_qs));

        await(store.setToken(token, accountID));
        QCOMPARE(await(m_keychain.read(item)), stored);
        QCOMPARE(await(store.token(accountID)), stored);

        // Leaves no item behind in the secret store.
        await(store.setToken(std::nullopt, accountID));
    }

    void deletingTwiceSucceeds()
    {
        KeychainTokenStore store(m_keychain);
        await(store.setToken(u"abc"_qs, u"twice"_qs));
        await(store.setToken(std::nullopt, u"twice"_qs));
        // A blank token on an item already gone deletes again without an error.
        await(store.setToken(u"   "_qs, u"twice"_qs));
        QCOMPARE(await(store.token(u"twice"_qs)), std::nullopt);
    }

    void unreadableTokenIsNone()
    {
        // 0xFF alone is not UTF-8.
        QVERIFY(storeRaw(m_service, u"ploi-api-token.garbled"_qs, "/w=="));
        // A secret that is not UTF-8 reads as no token rather than as an error.
        QCOMPARE(await(m_keychain.read(u"ploi-api-token.garbled"_qs)), std::nullopt);
        KeychainTokenStore store(m_keychain);
        QCOMPARE(await(store.token(u"garbled"_qs)), std::nullopt);

        // The raw layout is read at all: valid UTF-8 stored the same way comes back.
        QVERIFY(storeRaw(m_service, u"ploi-api-token.raw"_qs, "aGk="));
        QCOMPARE(await(store.token(u"raw"_qs)), std::optional<QString>(u"hi"_qs));

        await(store.setToken(std::nullopt, u"garbled"_qs));
        await(store.setToken(std::nullopt, u"raw"_qs));
    }

    void errorMessages_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        // The store's message follows the prefix when it has text. An empty or blank message falls
        // back to the numeric status, printed as given, negative values included.
        QTest::newRow("store's message") << 4 << u"Cannot create an item in a locked collection"_qs
                                         << u"Keyring error: Cannot create an item in a locked collection"_qs;
        QTest::newRow("no message") << 7 << QString() << u"Keyring error: status 7"_qs;
        QTest::newRow("blank message") << 5 << u" "_qs << u"Keyring error: status 5"_qs;
        QTest::newRow("negative code") << -25293 << QString() << u"Keyring error: status -25293"_qs;
    }

    void errorMessages()
    {
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(QString, expected);
        // The description, user message, what() and status must all agree.
        const KeychainError error(code, message);
        QCOMPARE(error.errorDescription(), expected);
        QCOMPARE(error.userMessage(), expected);
        QCOMPARE(error.status(), code);
        QCOMPARE(QString::fromUtf8(error.what()), expected);
    }

    void cleanupTestCase()
    {
        // Removes the items of the first two tests; the other tests delete their own.
        for (const QString &account : {u"round-trip"_qs, u"shared-name"_qs})
            await(m_keychain.remove(account));
    }
};

QTEST_GUILESS_MAIN(KeychainTest)
#include "KeychainTest.moc"
