#include "kit/store/Keychain.h"
#include "kit/store/KeychainError.h"
#include "kit/store/KeychainTokenStore.h"
#include "support/Await.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QTest>

#include <qt6keychain/keychain.h>

using namespace vantry;
using vantry::test::await;

namespace {

// A secret service that takes every call and answers none of them until told to; from then on it answers
// every call with an error.
class SilentSecretService : public QDBusVirtualObject
{
public:
    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (silent)
            held.append(message);
        else
            connection.send(message.createErrorReply(QDBusError::Failed, u"too late"_qs));
        return true;
    }
    void answerAll()
    {
        silent = false;
        for (const QDBusMessage &message : std::as_const(held))
            QDBusConnection::sessionBus().send(message.createErrorReply(QDBusError::Failed, u"too late"_qs));
        held.clear();
    }
    bool silent = true;
    QList<QDBusMessage> held;
};

// Keychain errors must say what went wrong, not only a code.
void verifyReadable(const KeychainError &error)
{
    const QString text = error.userMessage();
    QVERIFY2(text.startsWith(u"Keyring error: "_qs), qPrintable(text));
    QVERIFY2(!text.startsWith(u"Keyring error: status"_qs), qPrintable(text));
    QVERIFY2(text.size() > 20, qPrintable(text));
}

} // namespace

// Runs twice: on a bus without a secret service (tests/support/without-secret-service) and in a session whose
// keyring is locked with no one to answer its prompt (tests/support/with-locked-keyring).
class KeychainFailureTest : public QObject
{
    Q_OBJECT

    QString m_setup;
    const std::chrono::milliseconds m_limit{3000};
    Keychain m_keychain{u"com.corvanek.vantry.test"_qs, m_limit};

private Q_SLOTS:
    void initTestCase()
    {
        m_setup = qEnvironmentVariable("VANTRY_KEYCHAIN_SETUP");
        QVERIFY2(m_setup == u"unavailable" || m_setup == u"locked", "run through the test's CTest command");
    }

    void operationsFail_data()
    {
        QTest::addColumn<QString>("operation");
        for (const char *operation : {"read", "write", "remove", "token", "setToken", "removeToken"})
            QTest::newRow(operation) << QString::fromLatin1(operation);
    }

    void operationsFail()
    {
        QFETCH(QString, operation);
        KeychainTokenStore store(m_keychain);
        const bool locked = m_setup == u"locked";

        QElapsedTimer clock;
        clock.start();
        std::optional<KeychainError> error;
        std::optional<QString> value = u"unset"_qs;
        try {
            if (operation == u"read")
                value = await(m_keychain.read(u"ploi-api-token.a"_qs));
            else if (operation == u"write")
                await(m_keychain.write(u"secret"_qs, u"ploi-api-token.a"_qs));
            else if (operation == u"remove")
                await(m_keychain.remove(u"ploi-api-token.a"_qs));
            else if (operation == u"token")
                value = await(store.token(u"a"_qs));
            else if (operation == u"setToken")
                await(store.setToken(u"secret"_qs, u"a"_qs));
            else if (operation == u"removeToken")
                await(store.setToken(std::nullopt, u"a"_qs));
        } catch (const KeychainError &caught) {
            error = caught;
        }
        QVERIFY2(clock.elapsed() < m_limit.count() + 2000, "the call outlived its time limit");

        // A locked keyring answers lookups as if the item were missing and deletes nothing without an error;
        // both are the secret store's own answers, passed on unchanged. Any other failure is an error, never a
        // missing token.
        const bool lookup = operation == u"read" || operation == u"token";
        if (locked && (lookup || operation == u"remove" || operation == u"removeToken")) {
            if (lookup && !error)
                QCOMPARE(value, std::nullopt);
            if (error)
                verifyReadable(*error);
            return;
        }
        QVERIFY2(error, "the failure was reported as success");
        verifyReadable(*error);
    }

    void silentSecretServiceTimesOut()
    {
        if (m_setup != u"unavailable")
            QSKIP("needs a bus where this process can own the secret service's name");

        SilentSecretService service;
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(bus.registerVirtualObject(u"/org/freedesktop/secrets"_qs, &service, QDBusConnection::SubPath));
        QVERIFY(bus.registerService(u"org.freedesktop.secrets"_qs));

        const Keychain keychain(u"com.corvanek.vantry.test"_qs, std::chrono::milliseconds(300));
        for (const bool writing : {false, true}) {
            QElapsedTimer clock;
            clock.start();
            try {
                if (writing)
                    await(keychain.write(u"secret"_qs, u"ploi-api-token.a"_qs));
                else
                    await(keychain.read(u"ploi-api-token.a"_qs));
                QFAIL("a call to a silent secret service succeeded");
            } catch (const KeychainError &error) {
                QCOMPARE(error.userMessage(), u"Keyring error: the secret store did not answer in time."_qs);
            }
            QVERIFY(clock.elapsed() >= 250); // coarse timers may fire a little early
            QVERIFY(clock.elapsed() < 3000);
        }
        QVERIFY(!service.held.isEmpty());

        // A call on the same item waits behind the abandoned ones and is given up on as well.
        QVERIFY_THROWS_EXCEPTION(KeychainError, await(keychain.remove(u"ploi-api-token.a"_qs)));

        // The abandoned jobs finish late, the queued one after them; they clean up without touching freed state.
        service.answerAll();
        QTRY_VERIFY_WITH_TIMEOUT(QCoreApplication::instance()->findChildren<QKeychain::Job *>().isEmpty(), 10000);

        bus.unregisterService(u"org.freedesktop.secrets"_qs);
        bus.unregisterObject(u"/org/freedesktop/secrets"_qs, QDBusConnection::UnregisterTree);
    }
};

QTEST_GUILESS_MAIN(KeychainFailureTest)
#include "KeychainFailureTest.moc"
