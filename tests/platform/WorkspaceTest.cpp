#include "platform/Workspace.h"

#include "support/Await.h"
#include "support/EventLoopWatch.h"
#include "support/StandInPath.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <chrono>

using namespace std::chrono_literals;
using namespace vantry;

// Opening an address with the desktop's handler, on a PATH where a stand-in xdg-mime names the handler (or none).
// The offscreen platform opens nothing itself: its warning shows that the address was handed on to be opened.
class WorkspaceTest : public QObject
{
    Q_OBJECT

    static void expectHandedOn(const QString &url, bool handedOn)
    {
        const QByteArray warning
            = u"This plugin does not support QPlatformServices::openUrl() for '%1'."_qs.arg(url).toUtf8();
        if (handedOn)
            QTest::ignoreMessage(QtWarningMsg, warning.constData());
        else
            QTest::failOnWarning(warning.constData());
    }

private Q_SLOTS:
    void openURLAsksTheDesktopForAHandler_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QByteArray>("xdgMime"); // empty: no xdg-mime on PATH
        QTest::addColumn<bool>("handedOn");

        const QByteArray none = "exit 0\n";
        const QByteArray mailApp = "echo thunderbird.desktop\n";
        // Only a handler the desktop names, in a query that ends cleanly, is trusted with the address; without one
        // the caller tells the user. A query that fails may have printed anything first.
        QTest::newRow("mail app") << u"mailto:support@example.com"_qs << mailApp << true;
        QTest::newRow("no mail app") << u"mailto:support@example.com"_qs << none << false;
        QTest::newRow("blank answer") << u"mailto:support@example.com"_qs << QByteArray("echo '  '\n") << false;
        QTest::newRow("xdg-mime fails") << u"mailto:support@example.com"_qs << QByteArray("exit 2\n") << false;
        QTest::newRow("names a mail app, then exits 1 (syntax error)")
            << u"mailto:support@example.com"_qs << mailApp + "exit 1\n"
            << false;
        QTest::newRow("names a mail app, then exits 4 (action failed)")
            << u"mailto:support@example.com"_qs << mailApp + "exit 4\n"
            << false;
        QTest::newRow("names a mail app, then crashes")
            << u"mailto:support@example.com"_qs << mailApp + "kill -SEGV $$\n"
            << false;
        QTest::newRow("no xdg-mime") << u"mailto:support@example.com"_qs << QByteArray() << false;
        QTest::newRow("web address") << u"https://ploi.io/panel"_qs << none << true;
        QTest::newRow("web address, no xdg-mime") << u"https://ploi.io/panel"_qs << QByteArray() << true;
    }

    void openURLAsksTheDesktopForAHandler()
    {
        QFETCH(QString, url);
        QFETCH(QByteArray, xdgMime);
        QFETCH(bool, handedOn);

        test::StandInPath path;
        QVERIFY(path.isValid());
        if (!xdgMime.isEmpty())
            QVERIFY(path.addScript(u"xdg-mime"_qs, xdgMime));
        expectHandedOn(url, handedOn);

        QVERIFY(!test::await(Workspace::openURL(QUrl(url)))); // offscreen: never opened, whether handed on or not
    }

    // A desktop that has not answered within the limit counts as naming no handler, and the event loop turns all
    // the while. The late query is ended, not left running.
    void openURLGivesUpOnALateAnswer()
    {
        test::StandInPath path;
        QVERIFY(path.isValid());
        const QString pidFile = path.filePath(u"xdg-mime.pid"_qs);
        QVERIFY(path.addScript(u"xdg-mime"_qs, "echo $$ > '" + pidFile.toUtf8() + "'\nexec /bin/sleep 5\n"));
        const QString url = u"mailto:support@example.com"_qs;
        expectHandedOn(url, false);

        // A blocking wait would stand still for the whole limit; the bounds leave a loaded machine room on both sides.
        const auto limit = 1000ms;
        test::EventLoopWatch watch;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!test::await(Workspace::openURL(QUrl(url), limit)));
        const auto waited = std::chrono::milliseconds(clock.elapsed());
        const auto stall = watch.longestStall();
        QVERIFY2(stall < limit / 2, qPrintable(u"the event loop stood still for %1 ms"_qs.arg(stall.count())));
        // Qt's coarse timers may end a wait up to 5 % early.
        QVERIFY2(waited >= limit * 9 / 10 && waited < 20s, qPrintable(u"answered after %1 ms"_qs.arg(waited.count())));

        QFile pid(pidFile);
        QVERIFY(pid.open(QIODevice::ReadOnly));
        const QString process = u"/proc/"_qs + QString::fromLatin1(pid.readAll().trimmed());
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(process), 10000); // killed and reaped, not a zombie
    }
};

QTEST_MAIN(WorkspaceTest)
#include "WorkspaceTest.moc"
