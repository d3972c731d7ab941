/*
 * Checks the Updater against a fake HTTP server that serves a Sparkle-style appcast and a small
 * archive. init makes a fresh Ed25519 key pair for each test. Each test then serves a release
 * signed with a chosen key and builds an Updater that uses the server's feed and the matching
 * public key. It follows the message box the Updater shows through currentDialog() and clicks that
 * box's named buttons. openURL is replaced by a lambda that records each URL, so nothing is really
 * opened. The network manager, the temporary directory and the keys are shared by every test in
 * the object.
 */
#include "app/shell/Updater.h"
#include "platform/UserDefaults.h"
#include "support/FakePloiServer.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <sodium.h>

using namespace vantry;

class UpdaterTest : public QObject
{
    Q_OBJECT

    QNetworkAccessManager m_network;
    // Holds defaults.conf and the default download directory for the lifetime of the test object.
    QTemporaryDir m_dir;
    std::unique_ptr<UserDefaults> m_defaults;
    // Kept base64 encoded, the form the Updater takes it in, while m_secretKey stays raw because
    // sign() passes its bytes straight to libsodium.
    QByteArray m_publicKey;
    QByteArray m_secretKey;

    // Makes a detached 64-byte Ed25519 signature of the data and returns it base64 encoded, the
    // form the appcast's sparkle:edSignature attribute carries.
    QByteArray sign(const QByteArray &data, const QByteArray &secretKey) const
    {
        unsigned char signature[crypto_sign_BYTES];
        crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char *>(data.constData()),
                             data.size(), reinterpret_cast<const unsigned char *>(secretKey.constData()));
        return QByteArray(reinterpret_cast<char *>(signature), sizeof signature).toBase64();
    }

    // Passing nullptr gives a second, unrelated key whose signatures are well formed but fail
    // against m_publicKey.
    static QByteArray newSecretKey(QByteArray *publicKey)
    {
        unsigned char pk[crypto_sign_PUBLICKEYBYTES];
        unsigned char sk[crypto_sign_SECRETKEYBYTES];
        crypto_sign_keypair(pk, sk);
        if (publicKey)
            *publicKey = QByteArray(reinterpret_cast<char *>(pk), sizeof pk).toBase64();
        return QByteArray(reinterpret_cast<char *>(sk), sizeof sk);
    }

    // The enclosure points at /Vantry.tar.gz, whose body is the literal "archive", the same bytes
    // the tests sign. The version and signature are spliced in without XML escaping.
    void serveRelease(FakePloiServer &server, const QByteArray &version, const QByteArray &signature)
    {
        server.on("GET", "/appcast.xml",
                  FakePloiServer::text(
                      200, "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
                           "<channel><item><title>Vantry</title><enclosure url=\""
                          + server.url("/Vantry.tar.gz").toEncoded() + "\" sparkle:shortVersionString=\"" + version
                          + "\" sparkle:edSignature=\"" + signature + "\"/><sparkle:releaseNotesLink>"
                          + server.url("/notes.html").toEncoded() + "</sparkle:releaseNotesLink></item></channel></rss>"));
        server.on("GET", "/Vantry.tar.gz", FakePloiServer::text(200, "archive", "application/gzip"));
    }

    // The running version is 1.0.0, so a served "1.0.0" counts as up to date and "2.0.0" counts as
    // newer.
    std::unique_ptr<Updater> makeUpdater(const FakePloiServer &server)
    {
        auto updater = std::make_unique<Updater>(server.url("/appcast.xml").toString(), QString::fromLatin1(m_publicKey),
                                                 u"1.0.0"_qs, &m_network, m_defaults.get());
        updater->downloadDirectory = m_dir.path();
        return updater;
    }

private Q_SLOTS:
    void init()
    {
        // sodium_init returns 1 when the library is already initialised, so only a negative result
        // is a failure.
        QVERIFY(sodium_init() >= 0);
        m_defaults = UserDefaults::atPath(m_dir.filePath(u"defaults.conf"_qs));
        m_secretKey = newSecretKey(&m_publicKey);
    }

    // With no feed and no key the Updater builds no controller, and a check shows nothing.
    void unconfiguredBuildHasNoController()
    {
        Updater updater(QString(), QString(), u"1.0.0"_qs, &m_network, m_defaults.get());
        QVERIFY(!updater.isConfigured());
        QVERIFY(!updater.controller());
        updater.checkForUpdates();
        QVERIFY(!updater.currentDialog());
        QVERIFY(!updater.automaticallyChecksForUpdates());
    }

    void upToDateIsReported()
    {
        FakePloiServer server;
        // The signature "x" is never checked, because nothing is downloaded when the release is
        // not newer.
        serveRelease(server, "1.0.0", "x");
        auto updater = makeUpdater(server);
        QVERIFY(updater->isConfigured());
        updater->checkForUpdates();
        QTRY_VERIFY(updater->currentDialog());
        QCOMPARE(updater->currentDialog()->text(), u"Vantry 1.0.0 is currently the newest version available."_qs);
    }

    void unreachableFeedIsReported()
    {
        FakePloiServer server;
        // A 500 answer stands for a feed that cannot be reached.
        server.on("GET", "/appcast.xml", FakePloiServer::text(500, "oops"));
        auto updater = makeUpdater(server);
        updater->checkForUpdates();
        QTRY_VERIFY(updater->currentDialog());
        QVERIFY(updater->currentDialog()->text().startsWith(u"Vantry could not check for updates."_qs));
    }

    void newVersionIsDownloadedVerifiedAndOpened_data()
    {
        QTest::addColumn<bool>("validSignature");
        QTest::newRow("valid signature") << true;
        QTest::newRow("bad signature") << false;
    }

    void newVersionIsDownloadedVerifiedAndOpened()
    {
        QFETCH(bool, validSignature);
        FakePloiServer server;
        // The "bad signature" row signs the right bytes with the wrong key, so only the signature
        // check can reject the archive.
        const QByteArray signer = validSignature ? m_secretKey : newSecretKey(nullptr);
        serveRelease(server, "2.0.0", sign("archive", signer));
        auto updater = makeUpdater(server);
        // Gives each row a fresh directory, so the isEmpty check below sees only files from this
        // run.
        QTemporaryDir downloads;
        updater->downloadDirectory = downloads.path();
        QList<QUrl> opened;
        updater->openURL = [&opened](const QUrl &url) { opened.append(url); };

        updater->checkForUpdates();
        QTRY_VERIFY(updater->currentDialog());
        QMessageBox *offer = updater->currentDialog();
        QVERIFY(offer->text().contains(u"2.0.0"_qs));
        offer->findChild<QPushButton *>(u"downloadButton"_qs)->click();

        if (validSignature) {
            QTRY_COMPARE(opened.size(), 1);
            QCOMPARE(opened.first(), QUrl::fromLocalFile(downloads.filePath(u"Vantry.tar.gz"_qs)));
        } else {
            // The wait needs a dialog other than the offer, namely the error that replaced it.
            QTRY_VERIFY(updater->currentDialog() && updater->currentDialog() != offer);
            QVERIFY(updater->currentDialog()->text().contains(u"signature is not valid"_qs));
            QVERIFY(opened.isEmpty());
            QVERIFY(QDir(downloads.path()).isEmpty());
        }
    }

    void releaseNotesKeepTheOfferOpen_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::newRow("check for updates") << false;
        QTest::newRow("automatic check") << true;
    }

    void releaseNotesKeepTheOfferOpen()
    {
        QFETCH(bool, automatic);
        FakePloiServer server;
        serveRelease(server, "2.0.0", sign("archive", m_secretKey));
        // With automatic checks on and no last-check time stored, the check starts by itself, so
        // only the manual row calls checkForUpdates.
        m_defaults->set(QString::fromLatin1(UpdateController::automaticChecksKey), automatic);
        m_defaults->remove(QString::fromLatin1(UpdateController::lastCheckKey)); // due at once
        auto updater = makeUpdater(server);
        QList<QUrl> opened;
        updater->openURL = [&opened](const QUrl &url) { opened.append(url); };
        if (!automatic)
            updater->checkForUpdates();

        QTRY_VERIFY(updater->currentDialog());
        // A QPointer becomes null once the box is deleted, so the checks below never touch a
        // dangling pointer.
        const QPointer<QMessageBox> offer = updater->currentDialog();
        offer->findChild<QPushButton *>(u"releaseNotesButton"_qs)->click();
        QCOMPARE(opened, QList<QUrl> { server.url("/notes.html") });
        // Runs any pending deleteLater now, so a close triggered by the release-notes click would
        // show before the offer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(offer);
        QVERIFY(offer->isVisible());
        QCOMPARE(updater->currentDialog(), offer.data());

        // "Later" puts it away; nothing was downloaded.
        offer->findChild<QPushButton *>(u"laterButton"_qs)->click();
        QTRY_VERIFY(!offer);
        QVERIFY(!updater->currentDialog());
        QCOMPARE(opened.size(), 1);
        // Only the appcast was requested, which shows that "Later" never fetched the archive.
        QCOMPARE(server.requests().size(), 1);
    }
};

QTEST_MAIN(UpdaterTest)
#include "UpdaterTest.moc"
