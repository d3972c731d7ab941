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

#include <csignal>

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

// Holds the session's real secret service still, so whatever it is asked meanwhile is answered only after the
// caller's time limit; it goes on when this ends, even when a check failed on the way.
class PausedSecretService
{
public:
    PausedSecretService()
    {
        QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_qs, u"/org/freedesktop/DBus"_qs,
            u"org.freedesktop.DBus"_qs, u"GetConnectionUnixProcessID"_qs);
        call << u"org.freedesktop.secrets"_qs;
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
        m_pid = pid_t(reply.arguments().value(0).toUInt());
        if (m_pid > 0 && ::kill(m_pid, SIGSTOP) != 0)
            m_pid = 0;
    }
    ~PausedSecretService() { resume(); }
    bool isPaused() const { return m_pid > 0; }
    void resume()
    {
        if (m_pid > 0)
            ::kill(m_pid, SIGCONT);
        m_pid = 0;
    }

private:
    pid_t m_pid = 0;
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
    // For calls whose answer is the point of the check: on a loaded machine the keyring may take longer than
    // m_limit to answer, which would turn the answer under test into a time-out.
    Keychain m_patient{u"com.corvanek.vantry.test"_qs, std::chrono::milliseconds(60000)};

private Q_SLOTS:
    void initTestCase()
    {
        m_setup = qEnvironmentVariable("VANTRY_KEYCHAIN_SETUP");
        QVERIFY2(m_setup == u"unavailable" || m_setup == u"locked" || m_setup == u"late",
                 "run through the test's CTest command");
    }

    void operationsFail_data()
    {
        QTest::addColumn<QString>("operation");
        for (const char *operation : {"read", "write", "remove", "token", "setToken", "removeToken"})
            QTest::newRow(operation) << QString::fromLatin1(operation);
    }

    void operationsFail()
    {
        if (m_setup == u"late")
            QSKIP("the secret service works here; it only answers late when paused");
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
        // A call that ignored its limit would wait for D-Bus's own 25 s time-out; the room above the limit is for a
        // loaded machine.
        QVERIFY2(clock.elapsed() < m_limit.count() + 10000,
            qPrintable(u"the call outlived its time limit: %1 ms"_qs.arg(clock.elapsed())));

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

    // An item that is there but locked away is neither missing nor removed: each call says the keyring is locked,
    // so a token is never taken for missing and a removal never for done.
    void lockedItemIsNotMissing_data()
    {
        QTest::addColumn<QString>("operation");
        for (const char *operation : {"read", "remove", "token", "removeToken"})
            QTest::newRow(operation) << QString::fromLatin1(operation);
    }

    void lockedItemIsNotMissing()
    {
        if (m_setup != u"locked")
            QSKIP("needs the locked keyring with its stored item");
        QFETCH(QString, operation);
        KeychainTokenStore store(m_patient);
        try {
            if (operation == u"read")
                await(m_patient.read(u"ploi-api-token.locked"_qs));
            else if (operation == u"remove")
                await(m_patient.remove(u"ploi-api-token.locked"_qs));
            else if (operation == u"token")
                await(store.token(u"locked"_qs));
            else if (operation == u"removeToken")
                await(store.setToken(std::nullopt, u"locked"_qs));
            QFAIL("a locked item was taken for missing or removed");
        } catch (const KeychainError &error) {
            QCOMPARE(error.userMessage(), KeychainError::locked().userMessage());
        }
    }

    // A write given up on that the secret service still carries out, and the removal that undoes it: however late
    // the answers come, they take effect in the order the calls were made, so no token stays behind.
    void lateAnswersKeepTheOrderOfCalls()
    {
        if (m_setup != u"late")
            QSKIP("needs a secret service of its own to pause");
        const Keychain keychain(u"com.corvanek.vantry.test"_qs, std::chrono::milliseconds(300));
        {
            PausedSecretService paused;
            QVERIFY(paused.isPaused());
            QVERIFY_THROWS_EXCEPTION(KeychainError, await(keychain.write(u"late"_qs, u"ploi-api-token.late"_qs)));
            QVERIFY_THROWS_EXCEPTION(KeychainError, await(keychain.remove(u"ploi-api-token.late"_qs)));
        }
        QTRY_VERIFY_WITH_TIMEOUT(QCoreApplication::instance()->findChildren<QKeychain::Job *>().isEmpty(), 30000);
        QCOMPARE(await(m_patient.read(u"ploi-api-token.late"_qs)), std::nullopt);

        // And the other way round: a removal given up on, then the write that puts the token back.
        await(m_patient.write(u"kept"_qs, u"ploi-api-token.late"_qs));
        {
            PausedSecretService paused;
            QVERIFY(paused.isPaused());
            QVERIFY_THROWS_EXCEPTION(KeychainError, await(keychain.remove(u"ploi-api-token.late"_qs)));
            QVERIFY_THROWS_EXCEPTION(KeychainError, await(keychain.write(u"kept"_qs, u"ploi-api-token.late"_qs)));
        }
        QTRY_VERIFY_WITH_TIMEOUT(QCoreApplication::instance()->findChildren<QKeychain::Job *>().isEmpty(), 30000);
        QCOMPARE(await(m_patient.read(u"ploi-api-token.late"_qs)), u"kept"_qs);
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
            // Not given up on, the call would wait for D-Bus's own 25 s time-out.
            QVERIFY2(clock.elapsed() < 10000, qPrintable(u"given up on after %1 ms"_qs.arg(clock.elapsed())));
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
