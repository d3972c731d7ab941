// The real `vantry` binary without a tray, under the common X11 window managers and under none: its window appears
// once, at its final place and size, with its whole frame inside the work area, and it stays there. Where the window
// manager tells its frame before the window is mapped, that frame stands in the middle of the work area.
// Everything is asked of the X server, from a connection of the test's own: where the client window and the frame
// around it are, from the moment the client is viewable.

#include "support/ChildProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <memory>

using vantry::test::stopProcess;

namespace {

constexpr QSize screenSize(1280, 800);
// A desktop panel along the top of the screen: the work area starts below it.
constexpr int panelHeight = 60;
// How long a window is watched once it has appeared.
constexpr int watchMs = 2000;

template<typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

QString describe(const QRect &rect)
{
    return u"%1,%2 %3×%4"_qs.arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// The test's own connection to the X server.
class Display
{
public:
    explicit Display(const QString &name)
        : m_connection(xcb_connect(qPrintable(name), nullptr))
    {
        if (xcb_connection_has_error(m_connection) == 0)
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~Display() { xcb_disconnect(m_connection); }
    Display(const Display &) = delete;
    Display &operator=(const Display &) = delete;

    bool isConnected() const { return m_root != XCB_WINDOW_NONE; }
    xcb_connection_t *connection() const { return m_connection; }
    xcb_window_t root() const { return m_root; }

    xcb_atom_t atom(const char *name) const
    {
        const Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(
                m_connection, xcb_intern_atom(m_connection, false, uint16_t(std::strlen(name)), name), nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // A property's 32-bit values (cardinals, windows, atoms); empty where it is not set.
    QList<uint32_t> values(xcb_window_t window, const char *name) const
    {
        const Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(m_connection,
                xcb_get_property(m_connection, false, window, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr),
            &std::free);
        if (!reply || reply->format != 32)
            return {};
        const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
        return QList<uint32_t>(data, data + xcb_get_property_value_length(reply.get()) / 4);
    }

    QByteArray text(xcb_window_t window, xcb_atom_t property) const
    {
        const Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(m_connection,
                xcb_get_property(m_connection, false, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr),
            &std::free);
        if (!reply || reply->format != 8)
            return {};
        return QByteArray(
            static_cast<const char *>(xcb_get_property_value(reply.get())), xcb_get_property_value_length(reply.get()));
    }

    void setText(xcb_window_t window, const char *name, const QByteArray &value)
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom(name), XCB_ATOM_STRING, 8,
            uint32_t(value.size()), value.constData());
        xcb_flush(m_connection);
    }

    // Whether a window manager runs: it alone redirects the root window's children.
    bool isManaged() const
    {
        const Reply<xcb_get_window_attributes_reply_t> reply(
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, m_root), nullptr),
            &std::free);
        return reply && (reply->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
    }

    QList<xcb_window_t> children(xcb_window_t window) const
    {
        const Reply<xcb_query_tree_reply_t> reply(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr), &std::free);
        if (!reply)
            return {};
        const xcb_window_t *first = xcb_query_tree_children(reply.get());
        return QList<xcb_window_t>(first, first + xcb_query_tree_children_length(reply.get()));
    }

    xcb_window_t parent(xcb_window_t window) const
    {
        const Reply<xcb_query_tree_reply_t> reply(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr), &std::free);
        return reply ? reply->parent : xcb_window_t(XCB_WINDOW_NONE);
    }

    // A window's rectangle on the screen, border included; empty once it is gone.
    QRect rectOnScreen(xcb_window_t window) const
    {
        const Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr), &std::free);
        const Reply<xcb_translate_coordinates_reply_t> place(
            xcb_translate_coordinates_reply(
                m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr),
            &std::free);
        if (!geometry || !place)
            return {};
        const int border = geometry->border_width;
        return { place->dst_x - border, place->dst_y - border, geometry->width + 2 * border,
            geometry->height + 2 * border };
    }

    bool isViewable(xcb_window_t window) const
    {
        const Reply<xcb_get_window_attributes_reply_t> reply(
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr),
            &std::free);
        return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    void select(xcb_window_t window, uint32_t events)
    {
        xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &events);
        xcb_flush(m_connection);
    }

    // Waits up to `ms` for events, then drops every event in; false if none came.
    bool waitForEvents(int ms)
    {
        pollfd descriptor { xcb_get_file_descriptor(m_connection), POLLIN, 0 };
        poll(&descriptor, 1, ms);
        bool any = false;
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            any = true;
            std::free(event);
        }
        return any;
    }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
};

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

WindowManager windowManager(const QString &name, const QString &home)
{
    if (name == u"openbox")
        return { name, {} };
    if (name == u"xfwm4")
        return { name, { u"--compositor=off"_qs } };
    if (name == u"icewm") {
        writeSettings(home, u".icewm/preferences"_qs, "ShowTaskBar=0\n");
        return { name, {} };
    }
    if (name == u"metacity")
        return { name, { u"--compositor=none"_qs } };
    if (name == u"fluxbox") {
        writeSettings(home, u".fluxbox/init"_qs,
            "session.screen0.toolbar.visible: false\nsession.screen0.toolbar.tools: clock\n");
        return { name, { u"-rc"_qs, home + u"/.fluxbox/init"_qs } };
    }
    if (name == u"twm")
        return { name, {}, false };
    return {};
}

// An X display of its own (Xvfb), with a window manager or none, and a panel along its top edge.
class Desktop
{
public:
    ~Desktop()
    {
        stopProcess(m_manager);
        m_display.reset();
        stopProcess(m_server);
    }

    // Empty once the desktop is ready; else what went wrong. Its fonts are set to `dpi` (Xft.dpi) before anything
    // starts on it, as on a desktop set to a larger scale; empty for the X server's own 96.
    QString start(const QString &manager, const QByteArray &dpi)
    {
        if (!m_home.isValid())
            return u"no throwaway home"_qs;
        for (const char *folder : { "home", "config", "runtime" })
            QDir(m_home.path()).mkpath(QString::fromLatin1(folder));
        QFile::setPermissions(m_home.filePath(u"runtime"_qs), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        // Xvfb picks a free display and writes its number to the given descriptor.
        m_server.start(u"Xvfb"_qs,
            { u"-displayfd"_qs, u"1"_qs, u"-screen"_qs, u"0"_qs,
                u"%1x%2x24"_qs.arg(screenSize.width()).arg(screenSize.height()), u"-nolisten"_qs, u"tcp"_qs });
        if (!m_server.waitForStarted(5000) || !QTest::qWaitFor([this] { return m_server.canReadLine(); }, 10000))
            return u"Xvfb did not start"_qs;
        m_name = u':' + QString::fromLatin1(m_server.readLine().trimmed());
        m_display = std::make_unique<Display>(m_name);
        if (!m_display->isConnected())
            return u"no connection to "_qs + m_name;
        if (!dpi.isEmpty())
            m_display->setText(m_display->root(), "RESOURCE_MANAGER", "Xft.dpi:\t" + dpi + '\n');

        if (manager != u"none") {
            const WindowManager wm = windowManager(manager, m_home.filePath(u"home"_qs));
            m_ewmh = wm.ewmh;
            QProcessEnvironment env = environment(m_home.filePath(u"config"_qs));
            // Settings of its own: not the session's, nor another row's.
            env.insert(u"GSETTINGS_BACKEND"_qs, u"memory"_qs);
            m_manager.setProcessEnvironment(env);
            m_manager.setProcessChannelMode(QProcess::MergedChannels);
            m_manager.start(wm.program, wm.arguments);
            if (!m_manager.waitForStarted(5000))
                return manager + u" did not start"_qs;
            // Ready once it redirects the root window's children and, under the EWMH, has named itself.
            const auto ready = [this] {
                return m_display->isManaged()
                    && (!m_ewmh || !m_display->values(m_display->root(), "_NET_SUPPORTING_WM_CHECK").isEmpty());
            };
            if (!waitUntil(ready, 20000))
                return manager + u" did not take the screen: "_qs + QString::fromLocal8Bit(m_manager.readAll());
        }
        // A window manager that has just taken the screen may drop what is asked of it while it starts: the panel is
        // mapped until it shows, and the application starts only then.
        const xcb_window_t panel = addPanel();
        QElapsedTimer clock;
        clock.start();
        while (!m_display->isViewable(panel)) {
            if (clock.elapsed() > 20000)
                return u"the panel was never shown: "_qs + QString::fromLocal8Bit(m_manager.readAll());
            xcb_map_window(m_display->connection(), panel);
            xcb_flush(m_display->connection());
            waitUntil([&] { return m_display->isViewable(panel); }, 250);
        }
        // A window manager of the EWMH takes the panel off its work area; the application reads that area.
        if (m_ewmh && !waitUntil([this] { return workArea().top() == panelHeight; }, 20000))
            return u"the work area never left room for the panel: "_qs + describe(workArea());
        // Some go on setting themselves up after that (fluxbox reloads its style once, and moves the frames it has
        // made); the application starts once nothing has changed on the screen for a moment.
        m_display->select(m_display->root(), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE);
        QElapsedTimer quiet;
        for (quiet.start(); clock.elapsed() < 30000 && quiet.elapsed() < 500;) {
            if (m_display->waitForEvents(50))
                quiet.restart();
        }
        return {};
    }

    QString name() const { return m_name; }
    Display &display() { return *m_display; }
    QString home() const { return m_home.filePath(u"home"_qs); }

    // What the window manager keeps free of panels; the whole screen where it keeps nothing.
    QRect workArea() const
    {
        const QList<uint32_t> area = m_display->values(m_display->root(), "_NET_WORKAREA");
        if (area.size() < 4)
            return QRect(QPoint(), screenSize);
        return QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3]));
    }

    QProcessEnvironment environment(const QString &configHome) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DISPLAY"_qs, m_name);
        env.insert(u"QT_QPA_PLATFORM"_qs, u"xcb"_qs);
        env.insert(u"HOME"_qs, home());
        env.insert(u"XDG_CONFIG_HOME"_qs, configHome);
        env.insert(u"XDG_RUNTIME_DIR"_qs, m_home.filePath(u"runtime"_qs));
        for (const char *name : { "WAYLAND_DISPLAY", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                 "QT_QPA_PLATFORMTHEME", "QT_FONT_DPI", "ICEWM_PRIVCFG" })
            env.remove(QString::fromLatin1(name));
        return env;
    }

private:
    template<typename Condition> bool waitUntil(Condition condition, int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (!condition()) {
            if (clock.elapsed() > ms)
                return false;
            m_display->waitForEvents(20);
        }
        return true;
    }

    // A dock along the top edge that reserves its height, as a desktop's panel does.
    xcb_window_t addPanel()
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
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, panel, m_display->atom("_NET_WM_STRUT_PARTIAL"),
            XCB_ATOM_CARDINAL, 32, 12, strut);
        xcb_change_property(
            c, XCB_PROP_MODE_REPLACE, panel, m_display->atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4, strut);
        // Placed where it is asked to be (WM_NORMAL_HINTS: a position the user chose).
        const uint32_t hints[18] = { 1 };
        xcb_change_property(
            c, XCB_PROP_MODE_REPLACE, panel, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, panel, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 5, "panel");
        return panel;
    }

    QTemporaryDir m_home;
    QProcess m_server;
    QProcess m_manager;
    QString m_name;
    std::unique_ptr<Display> m_display;
    bool m_ewmh = false;
};

// Where a window and the frame around it are on the screen.
struct Placement
{
    QRect client;
    QRect frame;
    bool operator==(const Placement &) const = default;

    QString text() const { return u"client "_qs + describe(client) + u", frame "_qs + describe(frame); }
};

// The application's window on `display`, watched from the moment it is viewable until `watchMs` later: every
// placement it takes in that time, the first one first. Empty if it never appeared.
QList<Placement> watchWindow(Display &display, const QProcess &application)
{
    const xcb_atom_t name = display.atom("_NET_WM_NAME");
    // Wakes on every change of a top-level window (the frames under a window manager, the client without one).
    display.select(display.root(), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    const auto findWindow = [&](auto &self, xcb_window_t parent, int depth) -> xcb_window_t {
        for (const xcb_window_t window : display.children(parent)) {
            // Named after the application, as its hidden client leader is too; only the window has a class.
            if ((display.text(window, name) == "Vantry" || display.text(window, XCB_ATOM_WM_NAME) == "Vantry")
                && !display.text(window, XCB_ATOM_WM_CLASS).isEmpty())
                return window;
            if (depth < 3)
                if (const xcb_window_t inside = self(self, window, depth + 1))
                    return inside;
        }
        return XCB_WINDOW_NONE;
    };
    // The frame the user sees: as the window manager says it drew it (_NET_FRAME_EXTENTS), which leaves out the
    // invisible borders a compositing one draws around it; else the window it put the client in.
    const auto placement = [&](xcb_window_t client) {
        const QRect rect = display.rectOnScreen(client);
        if (const QList<uint32_t> extents = display.values(client, "_NET_FRAME_EXTENTS"); extents.size() == 4)
            return Placement { rect,
                rect.marginsAdded(QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3]))) };
        xcb_window_t frame = client;
        for (xcb_window_t parent = display.parent(frame); parent != XCB_WINDOW_NONE && parent != display.root();
             parent = display.parent(frame))
            frame = parent;
        return Placement { rect, display.rectOnScreen(frame) };
    };

    QElapsedTimer clock;
    clock.start();
    xcb_window_t client = XCB_WINDOW_NONE;
    while (clock.elapsed() < 20000 && application.state() == QProcess::Running) {
        if (client == XCB_WINDOW_NONE) {
            client = findWindow(findWindow, display.root(), 0);
            // Its own moves and resizes, once it is inside a frame.
            if (client != XCB_WINDOW_NONE)
                display.select(client, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
        }
        if (client != XCB_WINDOW_NONE && display.isViewable(client))
            break;
        display.waitForEvents(5);
    }
    if (client == XCB_WINDOW_NONE || !display.isViewable(client))
        return {};

    QList<Placement> placements { placement(client) };
    QElapsedTimer watch;
    watch.start();
    while (watch.elapsed() < watchMs) {
        display.waitForEvents(5);
        if (const Placement now = placement(client); now != placements.constLast() && now.client.isValid())
            placements.append(now);
    }
    return placements;
}

} // namespace

class WindowPlacementTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(u"Xvfb"_qs).isEmpty())
            QSKIP("Xvfb is not installed");
    }

    void windowAppearsOnceWholeInItsPlace_data()
    {
        QTest::addColumn<QString>("manager");
        // Whether the window manager tells a window's frame before the window is mapped, when asked.
        QTest::addColumn<bool>("tellsFrameFirst");
        QTest::newRow("openbox") << u"openbox"_qs << true;
        QTest::newRow("xfwm4") << u"xfwm4"_qs << true;
        QTest::newRow("icewm") << u"icewm"_qs << true;
        QTest::newRow("metacity") << u"metacity"_qs << true;
        QTest::newRow("fluxbox") << u"fluxbox"_qs << false;
        QTest::newRow("twm") << u"twm"_qs << false;
        QTest::newRow("none") << u"none"_qs << false;
    }

    // Three starts on each desktop: the demo with its listing, a first start without an account, and the demo at
    // 1.5 times the scale (Xft.dpi 144). Each must appear once, whole and in its place, and never move or resize by
    // itself.
    void windowAppearsOnceWholeInItsPlace()
    {
        QFETCH(QString, manager);
        QFETCH(bool, tellsFrameFirst);
        if (manager != u"none" && QStandardPaths::findExecutable(manager).isEmpty())
            QSKIP(qPrintable(manager + u" is not installed (scripts/setup installs it)"_qs));
        struct Start
        {
            QString name;
            QStringList arguments;
            QByteArray dpi;
        };
        const QList<Start> starts {
            { u"demo"_qs, { u"-VantryDemo"_qs, u"YES"_qs }, {} },
            { u"first start"_qs, {}, {} },
            { u"demo at 1.5×"_qs, { u"-VantryDemo"_qs, u"YES"_qs }, "144" },
        };
        QStringList faults;
        int unscaledWidth = 0;
        std::unique_ptr<Desktop> desktop;
        QByteArray desktopDpi;
        for (const Start &start : starts) {
            // A desktop of its own for each scale: a window manager that follows a change of scale redraws its frames.
            if (!desktop || start.dpi != desktopDpi) {
                desktop.reset();
                desktop = std::make_unique<Desktop>();
                desktopDpi = start.dpi;
                const QString fault = desktop->start(manager, start.dpi);
                QVERIFY2(fault.isEmpty(), qPrintable(fault));
            }
            const QRect area = desktop->workArea();
            QTemporaryDir config;
            QProcess application;
            application.setProcessEnvironment(desktop->environment(config.path()));
            application.setStandardOutputFile(QProcess::nullDevice());
            application.setStandardErrorFile(config.filePath(u"log"_qs));
            application.start(QStringLiteral(VANTRY_BINARY), start.arguments);
            QVERIFY(application.waitForStarted(5000));
            const QList<Placement> placements = watchWindow(desktop->display(), application);
            stopProcess(application);

            const QString where = manager + u", "_qs + start.name + u": "_qs;
            if (placements.isEmpty()) {
                QFile log(config.filePath(u"log"_qs));
                log.open(QIODevice::ReadOnly);
                faults << where + u"no window appeared; "_qs + QString::fromLocal8Bit(log.readAll().right(2000));
                continue;
            }
            const Placement first = placements.constFirst();
            // The scaled start is worth its row only where the application did scale.
            if (start.dpi.isEmpty())
                unscaledWidth = first.client.width();
            else if (first.client.width() * 4 < unscaledWidth * 5)
                faults << where + u"not scaled: "_qs + describe(first.client);
            QStringList moves;
            for (const Placement &placement : placements.mid(1))
                moves << placement.text();
            if (!moves.isEmpty())
                faults << where + u"appeared with "_qs + first.text() + u", then "_qs + moves.join(u", then "_qs);
            if (!area.contains(first.frame))
                faults << where + u"frame "_qs + describe(first.frame) + u" not inside the work area "_qs
                        + describe(area);
            if (tellsFrameFirst) {
                const QPoint centred(area.left() + (area.width() - first.frame.width()) / 2,
                    area.top() + (area.height() - first.frame.height()) / 2);
                const QPoint off = first.frame.topLeft() - centred;
                if (std::abs(off.x()) > 2 || std::abs(off.y()) > 2)
                    faults << where + u"frame "_qs + describe(first.frame)
                            + u" is %1,%2 px off the middle of "_qs.arg(off.x()).arg(off.y()) + describe(area);
            }
            qInfo().noquote() << where + first.text();
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"\n"_qs)));
    }
};

QTEST_GUILESS_MAIN(WindowPlacementTest)

#include "WindowPlacementTest.moc"
