// The real `vantry` binary in demo mode on a virtual X display with a tray host, its notifications going to the
// fake notification server: the icon docks, a click on it and a second start open the panel (all of it on the
// screen), the demo's server outage is notified, and a click on that notification opens the server's page in the
// browser.

#include "support/ChildProcess.h"
#include "support/FakeNotificationService.h"
#include "support/PrivateSessionBus.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using vantry::test::FakeNotificationService;
using vantry::test::stopProcess;

class TrayEndToEndTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QString m_display;
    QProcess m_xvfb;
    QProcess m_trayer;
    QProcess m_app;
    QString m_appLog;
    std::unique_ptr<FakeNotificationService> m_service;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = vantry::test::applicationEnvironment(m_display, QDir(m_home.path()));
        // The browser: a script that notes what it was asked to open.
        env.insert(QStringLiteral("PATH"),
            m_home.filePath(QStringLiteral("bin")) + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        return env;
    }

    int run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(program, arguments);
        // A loaded machine can take seconds to start a small tool.
        if (!process.waitForFinished(30000))
            return -1;
        if (output)
            *output = process.readAllStandardOutput();
        return process.exitCode();
    }

    // The on-screen rectangle of the shown panel window, as the X server has it.
    QRect panelGeometry()
    {
        QByteArray windows;
        run(QStringLiteral("xdotool"),
            { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                QStringLiteral("^Vantry$") },
            &windows);
        const QList<QByteArray> ids = windows.trimmed().split('\n');
        QByteArray shell;
        run(QStringLiteral("xdotool"),
            { QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::fromLatin1(ids.constFirst()) },
            &shell);
        QHash<QByteArray, int> values;
        for (const QByteArray &line : shell.split('\n')) {
            const qsizetype equals = line.indexOf('=');
            if (equals > 0)
                values.insert(line.left(equals), line.mid(equals + 1).toInt());
        }
        return { values.value("X"), values.value("Y"), values.value("WIDTH"), values.value("HEIGHT") };
    }

    int countInLog(const QString &line)
    {
        m_appLog += QString::fromUtf8(m_app.readAllStandardError());
        return int(m_appLog.count(line));
    }

private Q_SLOTS:
    void initTestCase()
    {
        for (const char *tool : { "Xvfb", "trayer", "xdotool" }) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool))));
        }
        QVERIFY(m_home.isValid());
        for (const char *folder : { "config", "runtime", "bin" })
            QVERIFY(QDir(m_home.path()).mkpath(QString::fromLatin1(folder)));
        QFile::setPermissions(
            m_home.filePath(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile opener(m_home.filePath(QStringLiteral("bin/xdg-open")));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\necho \"$@\" >> \"$(dirname \"$0\")/opened\"\n");
        opener.close();
        opener.setPermissions(opener.permissions() | QFile::ExeOwner);

        // Xvfb picks a free display and writes its number to the given descriptor. It never resets: by default the
        // server starts afresh whenever its last client leaves (a probe below, before trayer has connected), and
        // turns away a client connecting meanwhile.
        m_xvfb.start(QStringLiteral("Xvfb"),
            { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp") });
        QVERIFY(m_xvfb.waitForStarted(30000));
        QTRY_VERIFY_WITH_TIMEOUT(m_xvfb.canReadLine(), 60000);
        m_display = QLatin1Char(':') + QString::fromLatin1(m_xvfb.readLine().trimmed());

        m_trayer.setProcessEnvironment(environment());
        // A dark tray: the icon must pick a light glyph to be seen on it.
        m_trayer.start(QStringLiteral("trayer"),
            { QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("left"),
                QStringLiteral("--widthtype"), QStringLiteral("pixel"), QStringLiteral("--width"), QStringLiteral("96"),
                QStringLiteral("--height"), QStringLiteral("32"), QStringLiteral("--transparent"),
                QStringLiteral("true"), QStringLiteral("--alpha"), QStringLiteral("0"), QStringLiteral("--tint"),
                QStringLiteral("0x202020") });
        QVERIFY(m_trayer.waitForStarted(30000));
        // The tray must own its selection before the application looks for it.
        QTRY_VERIFY_WITH_TIMEOUT(
            run(QStringLiteral("xdotool"),
                { QStringLiteral("search"), QStringLiteral("--classname"), QStringLiteral("trayer") })
                == 0,
            60000);

        m_service = std::make_unique<FakeNotificationService>();
        QVERIFY(m_service->isRegistered());
    }

    void cleanupTestCase()
    {
        stopProcess(m_app);
        stopProcess(m_trayer);
        stopProcess(m_xvfb);
    }

    void demoRun()
    {
        m_app.setProcessEnvironment(environment());
        // The shortest refresh interval the loop allows, so the second listing comes 30 s in.
        m_app.start(QStringLiteral(VANTRY_BINARY),
            { QStringLiteral("-VantryDemo"), QStringLiteral("YES"), QStringLiteral("-refreshInterval"),
                QStringLiteral("30") });
        QVERIFY(m_app.waitForStarted(30000));

        // Docked in the tray rather than shown as a window.
        QTRY_COMPARE_WITH_TIMEOUT(countInLog(QStringLiteral("tray icon shown")), 1, 90000);
        QCOMPARE(countInLog(QStringLiteral("panel shown")), 0);
        // Seen docked on the dark tray, the icon takes a light glyph.
        QTRY_VERIFY_WITH_TIMEOUT(countInLog(QStringLiteral("glyph #eeeeec")) > 0, 90000);

        // A click on the icon, the first one in the tray at the top left. The tray docks the icon a moment after
        // it is shown, so a click that came too early is repeated; each waits long enough for a loaded machine to
        // answer it, as a second click on the open panel would close it again.
        for (int attempt = 0; attempt < 5 && countInLog(QStringLiteral("panel shown")) == 0; ++attempt) {
            QCOMPARE(run(QStringLiteral("xdotool"),
                         { QStringLiteral("mousemove"), QStringLiteral("16"), QStringLiteral("16"),
                             QStringLiteral("click"), QStringLiteral("1") }),
                0);
            static_cast<void>(QTest::qWaitFor([this] { return countInLog(QStringLiteral("panel shown")) > 0; }, 8000));
        }
        QCOMPARE(countInLog(QStringLiteral("panel shown")), 1);
        QTRY_COMPARE_WITH_TIMEOUT(countInLog(QStringLiteral("panel painted")), 1, 90000);
        // The whole panel, footer included, is on the 1024 × 768 screen.
        const QRect panel = panelGeometry();
        QVERIFY2(QRect(0, 0, 1024, 768).contains(panel) && panel.height() > 0,
            qPrintable(
                QStringLiteral("%1,%2 %3×%4").arg(panel.x()).arg(panel.y()).arg(panel.width()).arg(panel.height())));

        // A second start hands over to the running one and ends.
        QProcess second;
        second.setProcessEnvironment(environment());
        second.start(QStringLiteral(VANTRY_BINARY), { QStringLiteral("-VantryDemo"), QStringLiteral("YES") });
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(countInLog(QStringLiteral("panel shown")), 2, 90000);
        QCOMPARE(m_app.state(), QProcess::Running);

        // The demo's worker server is reported down on the second listing.
        const auto outage = [this]() -> int {
            for (const auto &call : m_service->calls()) {
                if (call.summary == QStringLiteral("worker-01 is unreachable"))
                    return int(call.id);
            }
            return 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(outage() != 0, 90000);
        QCOMPARE(m_service->calls().constFirst().appName, QStringLiteral("Vantry"));

        m_service->click(uint(outage()));
        // The script may have made the file before writing its line: read until the line is there.
        const auto opened = [this] {
            QFile file(m_home.filePath(QStringLiteral("bin/opened")));
            return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
        };
        QTRY_COMPARE_WITH_TIMEOUT(opened(), QByteArrayLiteral("https://ploi.io/panel/servers/103"), 90000);
    }
};

int main(int argc, char *argv[])
{
    vantry::test::PrivateSessionBus bus;
    QCoreApplication app(argc, argv);
    TrayEndToEndTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TrayEndToEndTest.moc"
