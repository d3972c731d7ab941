#pragma once

#include <QElapsedTimer>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QSystemTrayIcon;

namespace vantry {

class ServerStore;
class SystemTrayWatch;
class WindowFrame;

// The tray icon and the panel it drops down. With no system tray the panel is an ordinary window instead, until a tray
// appears: then the icon goes into it and the window closes.
class TrayItem : public QObject
{
    Q_OBJECT

public:
    // Where the tray host says the icon is (an invalid rectangle when it does not say).
    using IconGeometry = std::function<QRect()>;
    // How the application was started: by hand, or with the desktop session (launch at login), when the desktop's
    // tray may still be on its way.
    enum class Start { byHand, atLogin };
    // How long a start with the session waits for a tray before it opens the window instead: desktops start their
    // panels beside the session's programs, and a panel on a slow disk can take a quarter of a minute to come up.
    static constexpr int defaultTrayWaitMs = 30000;

    // Takes ownership of `content` (the panel's root view).
    TrayItem(ServerStore &store, QWidget *content, QObject *parent = nullptr);
    // As if a tray host showed the icon at `iconGeometry`, whether one is there or not (tests).
    TrayItem(ServerStore &store, QWidget *content, IconGeometry iconGeometry, QObject *parent = nullptr);
    ~TrayItem() override;

    // Whether the icon is in a tray: one that was there at the start, or one that has appeared since.
    bool hasTray() const { return m_tray != nullptr; }
    QSystemTrayIcon *trayIcon() const { return m_tray; }
    QMenu *menu() const { return m_menu.get(); }
    // The window holding the panel.
    QWidget *panel() const { return m_panel.get(); }
    // True while the icon shows the warning symbol (the store's health is failing).
    bool showsWarning() const { return m_showsWarning; }

    // Shows the icon, or without a tray the window; started with the session, no window opens while a tray is
    // awaited.
    void show(Start start = Start::byHand);
    void setTrayWait(int ms) { m_trayWait.setInterval(ms); }
    void togglePanel();
    void showPanel();
    // Without a tray the panel is the application's window and stays: no icon would bring it back.
    void hidePanel();

    // The tray image drawn in `color`, named after its symbolic theme icon for tray hosts that recolour those.
    static QIcon menuBarIcon(const QColor &color);
    static QIcon warningIcon(const QColor &color);
    // The glyph colour that stands out on a tray of this colour: light on a dark tray, dark on a light one.
    static QColor glyphColor(const QColor &trayBackground);
    // The icon's colour: the glyph colour for the tray's colour where it was seen, else the palette's text colour.
    static QColor iconColor(const std::optional<QColor> &trayBackground, const QPalette &palette);

Q_SIGNALS:
    void settingsRequested();
    void quitRequested();
    // The tallest the panel's content may be where it opens: the room beside the tray icon or, in a window of its
    // own, the work area less the window's frame, each less the panel's margins.
    void heightLimitChanged(int height);
    // Once, when the panel is first painted (start-up measurements).
    void panelPainted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The panel drops down from an icon in the tray.
    void useTray();
    void showIcon();
    // A tray has appeared (or may have): the window stood in for it, and gives way.
    void moveToTray();
    // Without a tray: the panel becomes the application's window; true the first time.
    bool becomeWindow();
    void openWindow();
    void updateIcon();
    // Without a tray: brings the panel back when no other window is open.
    void showPanelWhenAlone();
    // Without a tray: gets the window ready to show while its first listing is awaited.
    void prepareWindow();
    // Without a tray: opens the window once it has its first listing and the window manager's word on its frame, or
    // after a moment without them.
    void openWindowWhenReady();
    void openWindowIfReady();
    // Without a tray: the window manager has said what frame the window gets, or the wait for it is given up.
    void noteFrame(bool told);
    bool listingPending() const;
    void notePainted();
    void placePanel();
    // Without a tray: fits the window's height to its screen's work area, frame included, and with `keepInside` moves
    // a window that grew past the work area back inside it.
    void fitWindow(bool keepInside);
    // Without a tray: the window's frame in the middle of its screen's work area.
    void centreWindow();
    // Without a tray: the frame the window manager says the window gets, else the one Qt saw it draw, else the one it
    // is taken to draw.
    QMargins windowFrame() const;
    QColor iconColor() const;
    void scheduleTraySample();
    void sampleTrayBackground();

    ServerStore &m_store;
    std::unique_ptr<QWidget> m_panel;
    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon *m_tray = nullptr;
    // Without a tray: looks out for one to appear.
    std::unique_ptr<SystemTrayWatch> m_trayWatch;
    // Started with the session: how long it waits for a tray before it opens the window.
    QTimer m_trayWait;
    bool m_isWindow = false;
    IconGeometry m_iconGeometry;
    bool m_showsWarning = false;
    QColor m_shownColor;
    // The tray's colour around the icon, once seen (XEmbed trays only).
    std::optional<QColor> m_trayBackground;
    bool m_samplePending = false;
    bool m_painted = false;
    bool m_listingPainted = false;
    bool m_wasActive = false;
    bool m_placing = false;
    // Without a tray: shown once (later shows keep the user's place).
    bool m_windowShown = false;
    // Without a tray: what the window's opening waits for, and what waits with it; gone once it is opened.
    std::unique_ptr<WindowFrame> m_frame;
    bool m_listingAwaited = false;
    bool m_frameAwaited = false;
    bool m_frameOverdue = false;
    QPointer<QObject> m_windowWait;
    // When the panel last closed because the user clicked elsewhere (that click may be the one on the icon).
    QElapsedTimer m_closedByDeactivation;
};

} // namespace vantry
