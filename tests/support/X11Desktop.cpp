#include "support/X11Desktop.h"

#include "support/ChildProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace vantry::test {

namespace {

// A loaded machine may take seconds to start a program; a helper that fails anyway is started again a few times.
constexpr int startTries = 3;
constexpr int startWaitMs = 30000;

// A window manager as a desktop starts it, with settings that keep its own tray away (the application would hang
// from it instead of opening a window).
struct WindowManager
{
    QString program;
    QStringList arguments;
    // Whether it follows the EWMH: it names itself on the root window and keeps a work area there.
    bool ewmh = true;
};

// A settings file in the window manager's throwaway home.
void writeSettings(const QString &home, const QString &path, const QByteArray &contents)
{
    QDir(home).mkpath(QFileInfo(path).path());
    QFile file(home + u'/' + path);
    if (file.open(QIODevice::WriteOnly))
        file.write(contents);
}

WindowManager windowManager(const QString &name, const QString &home, const QStringList &arguments)
{
    if (name == u"xfwm4")
        return { name, { QStringLiteral("--compositor=off") } };
    if (name == u"icewm")
        writeSettings(home, QStringLiteral(".icewm/preferences"), "ShowTaskBar=0\n");
    if (name == u"metacity")
        return { name, { QStringLiteral("--compositor=none") } };
    if (name == u"fluxbox") {
        // With the settings' version given, it does not rewrite them after it has started and reload its style,
        // which moves the client in its frame. Without a background of its own it starts no wallpaper setter,
        // which opens a window of its own when it fails.
        writeSettings(home, QStringLiteral(".fluxbox/overlay"), "background: none\n");
        writeSettings(home, QStringLiteral(".fluxbox/init"),
            "session.configVersion: 13\nsession.screen0.toolbar.visible: false\n"
            "session.screen0.toolbar.tools: clock\nsession.styleOverlay: "
                + (home + QStringLiteral("/.fluxbox/overlay")).toLocal8Bit() + '\n');
        return { name, { QStringLiteral("-rc"), home + QStringLiteral("/.fluxbox/init") } };
    }
    if (name == u"twm")
        return { name, {}, false };
    return { name, arguments };
}

QString exitText(const QProcess &process)
{
    if (process.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("it crashed");
    return QStringLiteral("it exited with status %1").arg(process.exitCode());
}

} // namespace

X11Desktop::X11Desktop() = default;

X11Desktop::~X11Desktop()
{
    stopProcess(m_manager);
    m_display.reset();
    stopProcess(m_server);
}

QString X11Desktop::home() const
{
    return m_home.filePath(QStringLiteral("home"));
}

QString X11Desktop::start(const QString &manager, const QByteArray &dpi, const QStringList &arguments)
{
    if (!m_home.isValid())
        return QStringLiteral("no throwaway home");
    for (const char *folder : { "home", "config", "runtime" })
        QDir(m_home.path()).mkpath(QString::fromLatin1(folder));
    QFile::setPermissions(
        m_home.filePath(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    if (QString fault = startServer(); !fault.isEmpty())
        return fault;
    if (!dpi.isEmpty())
        m_display->setText(m_display->root(), "RESOURCE_MANAGER", "Xft.dpi:\t" + dpi + '\n');
    if (manager != u"none") {
        if (QString fault = startManager(manager, arguments); !fault.isEmpty())
            return fault;
    }

    // A window manager that has just taken the screen may drop what is asked of it while it starts: the panel is
    // mapped until it shows, and the application starts only then.
    const xcb_window_t panel = addPanel();
    QElapsedTimer clock;
    clock.start();
    while (!m_display->isViewable(panel)) {
        if (clock.elapsed() > startWaitMs)
            return QStringLiteral("the panel was never shown in %1 s: ").arg(startWaitMs / 1000)
                + QString::fromLocal8Bit(m_manager.readAll());
        xcb_map_window(m_display->connection(), panel);
        xcb_flush(m_display->connection());
        waitUntil([&] { return m_display->isViewable(panel); }, 250);
    }
    // A window manager of the EWMH takes the panel off its work area; the application reads that area.
    if (m_ewmh && !waitUntil([this] { return workArea().top() == panelHeight; }, startWaitMs))
        return QStringLiteral("the work area never left room for the panel in %1 s: ").arg(startWaitMs / 1000)
            + describe(workArea());
    // Some go on setting themselves up after that (moving the frames they have made); the application starts once
    // nothing has changed on the screen for a moment.
    m_display->select(m_display->root(), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE);
    QElapsedTimer quiet;
    for (quiet.start(); clock.elapsed() < startWaitMs && quiet.elapsed() < 500;) {
        if (m_display->waitForEvents(50))
            quiet.restart();
    }
    m_display->takeEvents();
    return {};
}

QString X11Desktop::startServer()
{
    QStringList failures;
    for (int attempt = 1; attempt <= startTries; ++attempt) {
        // Xvfb picks a free display and writes its number to the given descriptor.
        m_server.start(QStringLiteral("Xvfb"),
            { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("%1x%2x24").arg(screenSize.width()).arg(screenSize.height()), QStringLiteral("-nolisten"),
                QStringLiteral("tcp") });
        if (!m_server.waitForStarted(startWaitMs)) {
            failures << QStringLiteral("could not be run: ") + m_server.errorString();
            continue;
        }
        (void)QTest::qWaitFor(
            [this] { return m_server.canReadLine() || m_server.state() == QProcess::NotRunning; }, startWaitMs);
        if (m_server.canReadLine()) {
            m_name = u':' + QString::fromLatin1(m_server.readLine().trimmed());
            m_display = std::make_unique<X11Display>(m_name);
            if (m_display->isConnected())
                return {};
            failures << QStringLiteral("no connection to ") + m_name;
        } else if (m_server.state() == QProcess::NotRunning) {
            failures << exitText(m_server) + u": "_qs + QString::fromLocal8Bit(m_server.readAllStandardError());
        } else {
            failures << QStringLiteral("no display number after %1 s").arg(startWaitMs / 1000);
        }
        m_display.reset();
        stopProcess(m_server);
    }
    return QStringLiteral("Xvfb did not start in %1 tries: ").arg(startTries) + failures.join(u"; "_qs);
}

QString X11Desktop::startManager(const QString &manager, const QStringList &arguments)
{
    const WindowManager wm = windowManager(manager, home(), arguments);
    m_ewmh = wm.ewmh;
    QProcessEnvironment env = environment(m_home.filePath(QStringLiteral("config")));
    // Settings of its own: not the session's, nor another row's.
    env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    m_manager.setProcessEnvironment(env);
    m_manager.setProcessChannelMode(QProcess::MergedChannels);
    // Ready once it redirects the root window's children and, under the EWMH, has named itself.
    const auto ready = [this] {
        return m_display->isManaged()
            && (!m_ewmh || !m_display->values(m_display->root(), "_NET_SUPPORTING_WM_CHECK").isEmpty());
    };
    QStringList failures;
    for (int attempt = 1; attempt <= startTries; ++attempt) {
        m_manager.start(wm.program, wm.arguments);
        if (!m_manager.waitForStarted(startWaitMs)) {
            failures << QStringLiteral("could not be run: ") + m_manager.errorString();
            continue;
        }
        if (waitUntil([&] { return ready() || m_manager.state() == QProcess::NotRunning; }, startWaitMs) && ready())
            return {};
        m_manager.waitForReadyRead(0);
        failures << (m_manager.state() == QProcess::NotRunning
                            ? exitText(m_manager)
                            : QStringLiteral("it did not take the screen in %1 s").arg(startWaitMs / 1000))
                + u": "_qs + QString::fromLocal8Bit(m_manager.readAll());
        stopProcess(m_manager);
    }
    return manager + QStringLiteral(" did not start in %1 tries: ").arg(startTries) + failures.join(u"; "_qs);
}

QRect X11Desktop::workArea() const
{
    const QList<uint32_t> area = m_display->values(m_display->root(), "_NET_WORKAREA");
    if (area.size() < 4)
        return QRect(QPoint(), screenSize);
    return QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3]));
}

QProcessEnvironment X11Desktop::environment(const QString &configHome) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_name);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), home());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("runtime")));
    for (const char *name : { "WAYLAND_DISPLAY", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_QPA_PLATFORMTHEME",
             "QT_FONT_DPI", "ICEWM_PRIVCFG" })
        env.remove(QString::fromLatin1(name));
    return env;
}

template<typename Condition> bool X11Desktop::waitUntil(Condition condition, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        // The window manager's output is read as it comes (QProcess reads only in the event loop).
        m_display->waitForEvents(20);
        m_manager.waitForReadyRead(0);
    }
    return true;
}

xcb_window_t X11Desktop::addPanel()
{
    xcb_connection_t *c = m_display->connection();
    const xcb_window_t panel = xcb_generate_id(c);
    const uint32_t background = 0x303030;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, panel, m_display->root(), 0, 0, uint16_t(screenSize.width()),
        panelHeight, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, &background);
    const xcb_atom_t dock = m_display->atom("_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(
        c, XCB_PROP_MODE_REPLACE, panel, m_display->atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dock);
    const uint32_t strut[12] = { 0, 0, panelHeight, 0, 0, 0, 0, 0, 0, uint32_t(screenSize.width() - 1), 0, 0 };
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, panel, m_display->atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL,
        32, 12, strut);
    xcb_change_property(
        c, XCB_PROP_MODE_REPLACE, panel, m_display->atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4, strut);
    // Placed where it is asked to be (WM_NORMAL_HINTS: a position the user chose).
    const uint32_t hints[18] = { 1 };
    xcb_change_property(
        c, XCB_PROP_MODE_REPLACE, panel, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, panel, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 5, "panel");
    return panel;
}

} // namespace vantry::test
