// The real `vantry` binary in demo mode on a virtual X display whose system tray comes after it, as at a login where
// the desktop's panel starts beside the session's programs: an XEmbed tray (trayer) or a StatusNotifierItem watcher on
// the session bus. Started by hand, the window opens and gives way to the icon once a tray appears; started with the
// session, nothing shows until the tray comes, or the window opens once the wait for it is over. Everything on the
// screen is asked of the X server.

#include "support/ChildProcess.h"
#include "support/FakeNotificationService.h"
#include "support/FakeStatusNotifierWatcher.h"
#include "support/PrivateSessionBus.h"
#include "support/X11Display.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using vantry::test::describe;
using vantry::test::FakeNotificationService;
using vantry::test::FakeStatusNotifierWatcher;
using vantry::test::stopProcess;
using vantry::test::X11Display;

namespace {

// How long the program may take to answer a tray's arrival: a round of its event loop and a few questions to the X
// server and the bus, a tenth of a second on a quiet machine. The bound is for a machine with three busy processes
// per core beside the test; a program that looked for the tray now and then instead would still miss it.
constexpr qint64 reactionMs = 5000;

// The application's windows, as the X server has them.
struct Window
{
    xcb_window_t id = XCB_WINDOW_NONE;
    bool onRoot = false;
    bool viewable = false;
    QRect rect;
};

// Every window of the process's below `parent`, known by its _NET_WM_PID.
void collectWindows(const X11Display &display, xcb_window_t parent, qint64 pid, QList<Window> &found)
{
    for (const xcb_window_t window : display.children(parent)) {
        if (const QList<uint32_t> owner = display.values(window, "_NET_WM_PID");
            owner == QList<uint32_t> { uint32_t(pid) })
            found.append(
                { window, parent == display.root(), display.isViewable(window), display.rectOnScreen(window) });
        collectWindows(display, window, pid, found);
    }
}

} // namespace

class LateTrayTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QString m_display;
    QProcess m_xvfb;
    QProcess m_trayer;
    QProcess m_app;
    QString m_appLog;
    std::unique_ptr<X11Display> m_x;
    std::unique_ptr<FakeStatusNotifierWatcher> m_watcher;
    // Notifications go nowhere: the bus would start the desktop's own server for them.
    FakeNotificationService m_notifications;

    QProcessEnvironment environment() const
    {
        return vantry::test::applicationEnvironment(m_display, QDir(m_home.path()));
    }

    void startApp(QStringList arguments)
    {
        m_appLog.clear();
        m_app.setProcessEnvironment(environment());
        m_app.start(QStringLiteral(VANTRY_BINARY), arguments << u"-VantryDemo"_qs << u"YES"_qs);
        QVERIFY(m_app.waitForStarted(5000));
    }

    int countInLog(const QString &line)
    {
        m_appLog += QString::fromUtf8(m_app.readAllStandardError());
        return int(m_appLog.count(line));
    }

    QList<Window> windows() const
    {
        QList<Window> found;
        collectWindows(*m_x, m_x->root(), m_app.processId(), found);
        return found;
    }

    bool hasTray() const { return m_x->selectionOwner("_NET_SYSTEM_TRAY_S0") != XCB_WINDOW_NONE; }

    // The panel on the screen: a window of the application's own at the top of the tree, mapped, larger than an icon.
    std::optional<Window> shownPanel() const
    {
        for (const Window &window : windows()) {
            if (window.onRoot && window.viewable && window.rect.width() > 100 && window.rect.height() > 100)
                return window;
        }
        return std::nullopt;
    }

    // The icon in the tray: a window of the application's own that the tray took into its own and shows.
    std::optional<Window> dockedIcon() const
    {
        for (const Window &window : windows()) {
            if (!window.onRoot && window.viewable)
                return window;
        }
        return std::nullopt;
    }

    QString windowList() const
    {
        QStringList list;
        for (const Window &window : windows())
            list << u"%1 %2%3%4"_qs.arg(window.id).arg(describe(window.rect),
                window.onRoot ? u" top-level"_qs : u" inside another"_qs, window.viewable ? u" viewable"_qs : u""_qs);
        return list.join(u"; "_qs);
    }

    // Watches the screen for `ms`: false as soon as the panel shows.
    bool panelStaysAway(int ms)
    {
        QElapsedTimer clock;
        for (clock.start(); clock.elapsed() < ms; QTest::qWait(20)) {
            if (shownPanel())
                return false;
        }
        return true;
    }

    // The tray has come: the program must have seen it within a moment, and its icon must be in the tray.
    void expectIconInTray(const QElapsedTimer &trayCame)
    {
        QTRY_VERIFY_WITH_TIMEOUT(countInLog(u"tray appeared"_qs) == 1, 15000);
        const qint64 reaction = trayCame.elapsed();
        QVERIFY2(
            reaction < reactionMs, qPrintable(u"the program saw the tray only %1 ms after it came"_qs.arg(reaction)));
        QTRY_COMPARE(countInLog(u"tray icon shown"_qs), 1);
    }

    // trayer starts; the icon must go into it.
    void trayerComes()
    {
        m_trayer.setProcessEnvironment(environment());
        m_trayer.start(u"trayer"_qs,
            { u"--edge"_qs, u"top"_qs, u"--align"_qs, u"left"_qs, u"--widthtype"_qs, u"pixel"_qs, u"--width"_qs,
                u"96"_qs, u"--height"_qs, u"32"_qs });
        QVERIFY(m_trayer.waitForStarted(5000));
        QElapsedTimer trayCame;
        QTRY_VERIFY_WITH_TIMEOUT(hasTray(), 15000);
        trayCame.start();
        expectIconInTray(trayCame);
        if (!QTest::currentTestFailed())
            QTRY_VERIFY_WITH_TIMEOUT(dockedIcon(), 15000);
    }

    void clickIcon(const Window &icon)
    {
        const QPoint centre = icon.rect.center();
        QProcess xdotool;
        xdotool.setProcessEnvironment(environment());
        xdotool.start(u"xdotool"_qs,
            { u"mousemove"_qs, QString::number(centre.x()), QString::number(centre.y()), u"click"_qs, u"1"_qs });
        QVERIFY(xdotool.waitForFinished(10000));
        QCOMPARE(xdotool.exitCode(), 0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        for (const char *tool : { "Xvfb", "trayer", "xdotool" }) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP(qPrintable(u"%1 is not installed"_qs.arg(QString::fromLatin1(tool))));
        }
        QVERIFY(m_home.isValid());
        QVERIFY(m_notifications.isRegistered());
        for (const char *folder : { "config", "runtime" })
            QVERIFY(QDir(m_home.path()).mkpath(QString::fromLatin1(folder)));
        QFile::setPermissions(m_home.filePath(u"runtime"_qs), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        // Xvfb picks a free display and writes its number to the given descriptor once it takes clients.
        m_xvfb.start(u"Xvfb"_qs,
            { u"-displayfd"_qs, u"1"_qs, u"-screen"_qs, u"0"_qs, u"1024x768x24"_qs, u"-nolisten"_qs, u"tcp"_qs });
        QVERIFY(m_xvfb.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(m_xvfb.canReadLine(), 30000);
        m_display = u':' + QString::fromLatin1(m_xvfb.readLine().trimmed());
        m_x = std::make_unique<X11Display>(m_display);
        QVERIFY(m_x->isConnected());
    }

    void cleanup()
    {
        if (QTest::currentTestFailed())
            qInfo().noquote() << "windows:" << windowList() << "\nlog:" << m_appLog.right(3000);
        stopProcess(m_app);
        stopProcess(m_trayer);
        m_watcher.reset();
        // The next start finds no tray.
        QTRY_VERIFY_WITH_TIMEOUT(!hasTray(), 10000);
    }

    void cleanupTestCase()
    {
        m_x.reset();
        stopProcess(m_xvfb);
    }

    // Started by hand, as an entry of an earlier version starts it too: the window opens at once, and gives way to the
    // icon once an XEmbed tray appears; a click on the icon drops the panel down under it.
    void handStartThenXEmbedTray()
    {
        startApp({});
        QTRY_VERIFY_WITH_TIMEOUT(shownPanel(), 15000);
        QCOMPARE(countInLog(u"waiting for a tray"_qs), 0);

        trayerComes();
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(!shownPanel(), 5000);
        QCOMPARE(m_app.state(), QProcess::Running);

        const int shown = countInLog(u"panel shown"_qs);
        const Window icon = *dockedIcon();
        std::optional<Window> panel;
        // The tray may still be settling the icon in: a click that came too early is repeated.
        for (int attempt = 0; attempt < 5 && !panel; ++attempt) {
            clickIcon(icon);
            static_cast<void>(QTest::qWaitFor([&] { return (panel = shownPanel()).has_value(); }, 3000));
        }
        QVERIFY2(panel, qPrintable(windowList()));
        QTRY_COMPARE(countInLog(u"panel shown"_qs), shown + 1);
        // Dropped down from the icon in the top-left corner: right under the 32 px tray, at the left of the screen.
        QVERIFY2(panel->rect.top() >= icon.rect.bottom() && panel->rect.top() < 100 && panel->rect.left() < 100,
            qPrintable(u"panel at "_qs + describe(panel->rect) + u", icon at "_qs + describe(icon.rect)));
    }

    // Started with the session before the tray: nothing shows while it is awaited, and only the icon once it comes.
    void loginStartThenXEmbedTray()
    {
        startApp({ u"--autostart"_qs });
        QTRY_COMPARE_WITH_TIMEOUT(countInLog(u"waiting for a tray"_qs), 1, 15000);
        QVERIFY2(panelStaysAway(3000), qPrintable(u"the window showed while a tray was awaited: "_qs + windowList()));

        trayerComes();
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(panelStaysAway(2000), qPrintable(u"the window showed beside the icon: "_qs + windowList()));
        QCOMPARE(countInLog(u"panel shown"_qs), 0);
    }

    // Started with the session, and no tray ever comes: the window opens once the wait is over.
    void loginStartWithoutTray()
    {
        startApp({ u"--autostart"_qs, u"-VantryTrayWaitSeconds"_qs, u"4"_qs });
        QTRY_COMPARE_WITH_TIMEOUT(countInLog(u"waiting for a tray"_qs), 1, 15000);
        QElapsedTimer waiting;
        waiting.start();
        // The wait runs from that line on: its first three seconds are surely within it.
        QVERIFY2(panelStaysAway(3000), qPrintable(u"the window showed while a tray was awaited: "_qs + windowList()));
        QTRY_VERIFY_WITH_TIMEOUT(shownPanel(), 20000);
        QVERIFY2(waiting.elapsed() >= 3000, "the window opened before the wait was over");
        QCOMPARE(countInLog(u"tray appeared"_qs), 0);
    }

    // The same for a StatusNotifierItem tray: a watcher that registers on the session bus after the start gets the
    // item, and the window gives way; activating the item (the host's click) opens the panel.
    void handStartThenStatusNotifierWatcher()
    {
        startApp({});
        QTRY_VERIFY_WITH_TIMEOUT(shownPanel(), 15000);

        m_watcher = std::make_unique<FakeStatusNotifierWatcher>();
        QVERIFY(m_watcher->isRegistered());
        QElapsedTimer trayCame;
        trayCame.start();
        expectIconInTray(trayCame);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(m_watcher->registeredItems().size(), 1, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!shownPanel(), 5000);
        // An item the host shows, not an icon docked in an XEmbed tray.
        QVERIFY(!dockedIcon());

        const int shown = countInLog(u"panel shown"_qs);
        m_watcher->activate(0, 500, 10);
        QTRY_VERIFY_WITH_TIMEOUT(shownPanel(), 10000);
        QTRY_COMPARE(countInLog(u"panel shown"_qs), shown + 1);
    }
};

int main(int argc, char *argv[])
{
    vantry::test::PrivateSessionBus bus;
    QCoreApplication app(argc, argv);
    LateTrayTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "LateTrayTest.moc"
