/*
 * Drives UpdateController against a FakePloiServer that serves an RSS appcast. checkForUpdates
 * must pick the newest item by version and compare it with the running version, and it must throw
 * UpdateError on unreadable or unreachable feeds. downloadAndVerify keeps an archive only when its
 * signature verifies against the controller's public key. The automatic check runs only once
 * enabled and at most once a day. Keys come from libsodium's Ed25519 signing, so initTestCase
 * calls sodium_init before any key is made, and init gives every test fresh settings and keys.
 */
#include "platform/UpdateController.h"
#include "platform/UserDefaults.h"
#include "support/Await.h"
#include "support/FakePloiServer.h"

#include <QCoroTask>
#include <QDir>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sodium.h>

using namespace vantry;

namespace {

// The public key is kept base64-encoded, the form the controller receives, and the secret key raw,
// the form crypto_sign_detached takes.
struct KeyPair
{
    QByteArray publicKey; // base64
    QByteArray secretKey; // raw

    static KeyPair make()
    {
        unsigned char pk[crypto_sign_PUBLICKEYBYTES];
        unsigned char sk[crypto_sign_SECRETKEYBYTES];
        crypto_sign_keypair(pk, sk);
        return {QByteArray(reinterpret_cast<char *>(pk), sizeof pk).toBase64(),
                QByteArray(reinterpret_cast<char *>(sk), sizeof sk)};
    }

    // Makes a detached signature over exactly these bytes, base64-encoded as it goes into the
    // feed's edSignature attribute or an AppcastItem.
    QByteArray sign(const QByteArray &data) const
    {
        unsigned char signature[crypto_sign_BYTES];
        crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char *>(data.constData()),
                             data.size(), reinterpret_cast<const unsigned char *>(secretKey.constData()));
        return QByteArray(reinterpret_cast<char *>(signature), sizeof signature).toBase64();
    }
};

// Builds one appcast item: a title, a release notes link, and an enclosure with download URL,
// short version and signature.
QByteArray feedItem(const QByteArray &version, const QUrl &download, const QByteArray &signature)
{
    return "<item><title>Vantry " + version + "</title>"
           "<sparkle:releaseNotesLink>https://vantry.app/changelog</sparkle:releaseNotesLink>"
           "<enclosure url=\"" + download.toEncoded() + "\" sparkle:shortVersionString=\"" + version
        + "\" sparkle:edSignature=\"" + signature + "\" length=\"5\" type=\"application/octet-stream\"/></item>";
}

// Wraps items in an RSS channel that declares the sparkle namespace used by the item attributes.
QByteArray feed(const QByteArray &items)
{
    return "<?xml version=\"1.0\"?><rss version=\"2.0\" "
           "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel><title>Vantry</title>"
        + items + "</channel></rss>";
}

} // namespace

class UpdateControllerTest : public QObject
{
    Q_OBJECT

    QNetworkAccessManager m_network;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<UserDefaults> m_defaults;
    KeyPair m_keys;

    // The running version is 1.2.0, the value feed versions are compared against. Each controller
    // shares the test's network manager and settings.
    std::unique_ptr<UpdateController> controller(const FakePloiServer &server, const QByteArray &key)
    {
        return std::make_unique<UpdateController>(server.url("/appcast.xml"), key, u"1.2.0"_qs, &m_network,
                                                  m_defaults.get());
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(sodium_init() >= 0); }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>(); // a fresh settings file: the last-check time must not carry over
        QVERIFY(m_dir->isValid());
        m_defaults = UserDefaults::atPath(m_dir->filePath(u"defaults.conf"_qs));
        // A new key pair per test, so no signature made for one test verifies in another.
        m_keys = KeyPair::make();
    }

    void configuration_data()
    {
        QTest::addColumn<QString>("feed");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("configured");
        QTest::newRow("both") << u"https://vantry.app/appcast.xml"_qs << u"a2V5"_qs << true;
        QTest::newRow("no feed") << QString() << u"a2V5"_qs << false;
        QTest::newRow("empty key") << u"https://vantry.app/appcast.xml"_qs << QString() << false;
        // A feed without a scheme is not an address and is rejected even with a key.
        QTest::newRow("feed not an address") << u"appcast.xml"_qs << u"a2V5"_qs << false;
    }

    void configuration()
    {
        QFETCH(QString, feed);
        QFETCH(QString, key);
        QFETCH(bool, configured);
        QCOMPARE(UpdateController::isConfiguration(feed, key), configured);
    }

    void newestReleaseIsChosenByVersion()
    {
        FakePloiServer server;
        const QUrl download = server.url("/Vantry-1.10.0.tar.gz");
        // The items come out of order, and 1.10.0 must beat 1.9.0. Versions are therefore compared
        // part by part as numbers: as text, "1.9.0" would sort after "1.10.0".
        server.on("GET", "/appcast.xml",
                  FakePloiServer::text(200, feed(feedItem("1.9.0", download, "x") + feedItem("1.10.0", download, "y")
                                                 + feedItem("1.1.0", download, "z"))));
        const auto result = test::await(controller(server, m_keys.publicKey)->checkForUpdates());
        QVERIFY(result);
        QCOMPARE(result->version, u"1.10.0"_qs);
        QCOMPARE(result->releaseNotes, QUrl(u"https://vantry.app/changelog"_qs));
    }

    void olderOrSameVersionIsUpToDate()
    {
        FakePloiServer server;
        server.on("GET", "/appcast.xml",
                  FakePloiServer::text(200, feed(feedItem("1.2.0", server.url("/a"), "x")
                                                 + feedItem("1.1.9", server.url("/b"), "x"))));
        // 1.2.0 equals the running version and 1.1.9 is older, so the check gives an empty result
        // rather than an error.
        QVERIFY(!test::await(controller(server, m_keys.publicKey)->checkForUpdates()));
    }

    void unreadableFeedsFail_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // A 404 fails even though the body looks like RSS.
        QTest::newRow("not found") << 404 << QByteArray("<rss/>");
        QTest::newRow("not RSS") << 200 << QByteArray("<html><body>hi</body></html>");
        QTest::newRow("broken XML") << 200 << QByteArray("<rss><channel>");
    }

    void unreadableFeedsFail()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        FakePloiServer server;
        server.on("GET", "/appcast.xml", FakePloiServer::text(status, body));
        QVERIFY_THROWS_EXCEPTION(UpdateError, test::await(controller(server, m_keys.publicKey)->checkForUpdates()));
    }

    void unreachableFeedFails()
    {
        quint16 port;
        {
            // The server is destroyed at the end of this block, so its port no longer has a fake
            // server behind it.
            FakePloiServer closed;
            port = closed.port();
        }
        UpdateController updates(QUrl(u"http://127.0.0.1:%1/appcast.xml"_qs.arg(port)), m_keys.publicKey, u"1.0"_qs,
                                 &m_network, m_defaults.get());
        try {
            test::await(updates.checkForUpdates());
            QFAIL("an unreachable feed gave an answer");
        } catch (const UpdateError &error) {
            // Even a connection failure must carry a message fit to show the user.
            QVERIFY(!error.userMessage().isEmpty());
        }
    }

    void downloadIsKeptOnlyWithAValidSignature_data()
    {
        QTest::addColumn<bool>("signedByUs");
        QTest::addColumn<bool>("kept");
        QTest::newRow("valid") << true << true;
        QTest::newRow("signed by another key") << false << false;
    }

    void downloadIsKeptOnlyWithAValidSignature()
    {
        QFETCH(bool, signedByUs);
        QFETCH(bool, kept);
        FakePloiServer server;
        const QByteArray archive = "release bytes";
        server.on("GET", "/downloads/Vantry-2.0.tar.gz", FakePloiServer::text(200, archive, "application/gzip"));
        // In the negative row, a freshly made key pair signs the archive, so the signature cannot
        // match the controller's key.
        const KeyPair signer = signedByUs ? m_keys : KeyPair::make();
        const AppcastItem item{u"Vantry 2.0"_qs, u"2.0"_qs, {}, server.url("/downloads/Vantry-2.0.tar.gz"),
                               signer.sign(archive)};
        QTemporaryDir target;
        auto updates = controller(server, m_keys.publicKey);
        const QString expected = target.filePath(u"Vantry-2.0.tar.gz"_qs);
        if (kept) {
            // On success, the archive is stored in the target folder under the last segment of its
            // URL, and its bytes are unchanged.
            QCOMPARE(test::await(updates->downloadAndVerify(item, target.path())), expected);
            QFile file(expected);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), archive);
        } else {
            QVERIFY_THROWS_EXCEPTION(UpdateError, test::await(updates->downloadAndVerify(item, target.path())));
            // After a bad signature, nothing stays in the target folder, not even a partial file.
            QVERIFY(!QFile::exists(expected));
            QVERIFY(QDir(target.path()).isEmpty());
        }
    }

    void automaticCheckRunsDailyWhenEnabled()
    {
        FakePloiServer server;
        server.on("GET", "/appcast.xml", FakePloiServer::text(200, feed(feedItem("9.0", server.url("/a"), "x"))));
        auto updates = controller(server, m_keys.publicKey);
        QDateTime now = QDateTime::currentDateTimeUtc();
        // The controller reads the time through this lambda, so moving now forward simulates a day
        // passing without waiting.
        updates->setNow([&now] { return now; });
        QSignalSpy found(updates.get(), &UpdateController::updateFound);

        // start alone sends no request, because automatic checks are off until enabled.
        updates->start();
        QTest::qWait(50);
        QCOMPARE(server.requestCount(), 0); // off by default: no check without the user's consent

        updates->setAutomaticallyChecksForUpdates(true);
        // QTRY waits for the check to finish. Item 9.0 is newer than 1.2.0, so updateFound fires
        // once.
        QTRY_COMPARE(found.size(), 1);
        updates->setAutomaticallyChecksForUpdates(true); // within the day: no second check
        QTest::qWait(50);
        QCOMPARE(server.requestCount(), 1);

        // Moving 25 hours ahead passes the one-day limit, so enabling again triggers a second
        // request.
        now = now.addSecs(25 * 60 * 60);
        updates->setAutomaticallyChecksForUpdates(true);
        QTRY_COMPARE(server.requestCount(), 2);
        // Reopening the settings file shows the switch was written to disk under
        // automaticUpdateChecks.
        QVERIFY(UserDefaults::atPath(m_defaults->filePath())->boolValue(u"automaticUpdateChecks"_qs));
    }
};

QTEST_GUILESS_MAIN(UpdateControllerTest)
#include "UpdateControllerTest.moc"
