/*
 * Tests LoginItem, which writes, checks and removes a desktop autostart entry under a given config
 * folder. It also tests two static helpers: isLoginStart tells a start with the session from the
 * arguments, and quoteExecArgument quotes a path for the entry's Exec line. Each entry test uses a
 * fresh QTemporaryDir as that folder, so the user's own folder is never touched.
 */
#include "platform/LoginItem.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vantry;

class LoginItemTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void registerThenUnregister()
    {
        QTemporaryDir home;
        // A program path with a space, so the Exec line must quote it.
        const LoginItem item(u"com.corvanek.vantry"_qs, u"/opt/My Apps/vantry"_qs, home.path());
        QVERIFY(!item.isEnabled());
        item.registerItem();
        QVERIFY(item.isEnabled());
        // The entry lives at the folder's autostart subfolder, named after the id with a .desktop
        // suffix.
        QFile entry(home.path() + u"/autostart/com.corvanek.vantry.desktop"_qs);
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QByteArray text = entry.readAll();
        // Started with the argument that tells a start with the session, and after the tray where the desktop can.
        QVERIFY2(text.contains("Exec=\"/opt/My Apps/vantry\" --autostart\n"), text.constData());
        QVERIFY2(text.contains("\nX-LXQt-Need-Tray=true\n"), text.constData());
        item.unregisterItem();
        QVERIFY(!item.isEnabled());
        item.unregisterItem(); // removing what is not there is no failure
    }

    void loginStart_data()
    {
        // The first element is the program name, so --autostart there does not count. Right after
        // it, it does, even with settings following.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("atLogin");
        QTest::newRow("the entry's") << QStringList { u"/usr/bin/vantry"_qs, u"--autostart"_qs } << true;
        QTest::newRow("with settings after it")
            << QStringList { u"vantry"_qs, u"--autostart"_qs, u"-VantryDemo"_qs, u"YES"_qs } << true;
        // Entries written before the argument existed start it as a start by hand.
        QTest::newRow("an older entry's") << QStringList { u"/usr/bin/vantry"_qs } << false;
        QTest::newRow("a setting's value") << QStringList { u"vantry"_qs, u"-VantryDemo"_qs, u"YES"_qs } << false;
        QTest::newRow("the program's name only") << QStringList { u"--autostart"_qs } << false;
    }

    void loginStart()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, atLogin);
        QCOMPARE(LoginItem::isLoginStart(arguments), atLogin);
    }

    void hiddenEntryIsNotEnabled()
    {
        QTemporaryDir home;
        const LoginItem item(u"app"_qs, u"/usr/bin/app"_qs, home.path());
        item.registerItem();
        QFile entry(item.entryPath());
        QVERIFY(entry.open(QIODevice::Append));
        // An appended Hidden key, with spaces around '=', must still mark the entry as not
        // enabled.
        entry.write("Hidden = true\n");
        entry.close();
        QVERIFY(!item.isEnabled());
    }

    void unwritableFolderReportsTheSystemsReason()
    {
        QTemporaryDir home;
        QFile blocker(home.path() + u"/autostart"_qs); // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const LoginItem item(u"app"_qs, u"/usr/bin/app"_qs, home.path());
        // Registering must throw LoginItemError carrying a message for the user, and must leave
        // nothing enabled.
        try {
            item.registerItem();
            QFAIL("registering into a blocked folder succeeded");
        } catch (const LoginItemError &error) {
            QVERIFY(!error.userMessage().isEmpty());
        }
        QVERIFY(!item.isEnabled());
    }

    void execQuoting_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("quoted");
        // A path without special characters passes through unchanged.
        QTest::newRow("plain") << u"/usr/bin/vantry"_qs << u"/usr/bin/vantry"_qs;
        QTest::newRow("space") << u"/a b/c"_qs << u"\"/a b/c\""_qs;
        // Inside the quotes, $ and the double quote each end up with two backslash characters
        // before them.
        QTest::newRow("dollar and quote") << u"/a$\"b"_qs << u"\"/a\\\\$\\\\\"b\""_qs;
        // % is doubled, and no quotes are needed.
        QTest::newRow("percent") << u"/a%b"_qs << u"/a%%b"_qs;
    }

    void execQuoting()
    {
        QFETCH(QString, argument);
        QFETCH(QString, quoted);
        QCOMPARE(LoginItem::quoteExecArgument(argument), quoted);
    }
};

// No application object is needed for file work.
QTEST_APPLESS_MAIN(LoginItemTest)
#include "LoginItemTest.moc"
