#pragma once

#include "support/X11Display.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace vantry::test {

/// An X display of its own (Xvfb), with a window manager or none, and a dock along its top edge reserving
/// `panelHeight` pixels, as a desktop's panel does.
class X11Desktop
{
public:
    static constexpr QSize screenSize { 1280, 800 };
    static constexpr int panelHeight = 60;

    X11Desktop();
    ~X11Desktop();
    X11Desktop(const X11Desktop &) = delete;
    X11Desktop &operator=(const X11Desktop &) = delete;

    /// Empty once the desktop is ready; else what went wrong. `manager` is "none", the name of a common window
    /// manager (openbox, xfwm4, icewm, metacity, fluxbox, twm), or the path of another that follows the EWMH, started
    /// with `arguments`. Its fonts are set to `dpi` (Xft.dpi) before anything starts on it, as on a desktop set to a
    /// larger scale; empty for the X server's own 96. Root window structure events are kept from then on.
    QString start(const QString &manager, const QByteArray &dpi, const QStringList &arguments = {});

    QString name() const { return m_name; }
    X11Display &display() { return *m_display; }
    QString home() const;
    /// What the window manager keeps free of panels; the whole screen where it keeps nothing.
    QRect workArea() const;
    /// For a program started on this desktop, with `configHome` as its XDG configuration.
    QProcessEnvironment environment(const QString &configHome) const;

private:
    QString startServer();
    QString startManager(const QString &manager, const QStringList &arguments);
    template<typename Condition> bool waitUntil(Condition condition, int ms);
    xcb_window_t addPanel();

    QTemporaryDir m_home;
    QProcess m_server;
    QProcess m_manager;
    QString m_name;
    std::unique_ptr<X11Display> m_display;
    bool m_ewmh = false;
};

} // namespace vantry::test
