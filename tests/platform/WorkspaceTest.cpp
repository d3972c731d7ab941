#include "platform/Workspace.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vantry;

// Opening an address with the desktop's handler, on a PATH where a stand-in xdg-mime names the handler (or none).
// The offscreen platform opens nothing itself: its warning shows that the address was handed on to be opened.
class WorkspaceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void openURLAsksTheDesktopForAHandler_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QByteArray>("xdgMime"); // empty: no xdg-mime on PATH
        QTest::addColumn<bool>("handedOn");

        const QByteArray none = "exit 0\n";
        const QByteArray mailApp = "echo thunderbird.desktop\n";
        QTest::newRow("mail app") << u"mailto:support@example.com"_qs << mailApp << true;
        QTest::newRow("no mail app") << u"mailto:support@example.com"_qs << none << false;
        QTest::newRow("xdg-mime fails") << u"mailto:support@example.com"_qs << QByteArray("exit 2\n") << true;
        QTest::newRow("no xdg-mime") << u"mailto:support@example.com"_qs << QByteArray() << true;
        QTest::newRow("web address") << u"https://ploi.io/panel"_qs << none << true;
    }

    void openURLAsksTheDesktopForAHandler()
    {
        QFETCH(QString, url);
        QFETCH(QByteArray, xdgMime);
        QFETCH(bool, handedOn);

        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        if (!xdgMime.isEmpty()) {
            QFile file(bin.filePath(u"xdg-mime"_qs));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\n" + xdgMime);
            file.close();
            QVERIFY(file.setPermissions(file.permissions() | QFile::ExeOwner));
        }
        const QString handedOnWarning
            = u"This plugin does not support QPlatformServices::openUrl() for '%1'."_qs.arg(url);
        if (handedOn)
            QTest::ignoreMessage(QtWarningMsg, handedOnWarning.toUtf8().constData());
        else
            QTest::failOnWarning(handedOnWarning.toUtf8().constData());

        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.path().toUtf8());
        const bool opened = Workspace::openURL(QUrl(url));
        qputenv("PATH", path);
        QVERIFY(!opened); // offscreen: never opened, whether handed on or not
    }
};

QTEST_MAIN(WorkspaceTest)
#include "WorkspaceTest.moc"
