// The tray item without a tray: the panel as the application's window, readied while its first listing is awaited,
// placed once with the frame the window manager gives it, and kept inside the work area.

#include "app/shell/TrayItem.h"

#include "app/panel/MenuContentView.h"
#include "app/panel/WindowSize.h"
#include "app/shell/PanelPlacement.h"

#include "kit/store/ServerStore.h"
#include "platform/WindowFrame.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace vantry {

Q_DECLARE_LOGGING_CATEGORY(lcShell)

namespace {

// How long the window without a tray waits for its first listing before it opens without it.
constexpr int listingWaitMs = 1500;
// How long it waits for the window manager's word on its frame: a round trip to a window manager that answers.
constexpr int frameWaitMs = 250;

} // namespace

// Without a tray the panel is the application's window: the panel and the deploys windows close it to make room
// (which must not end the application), so it comes back once no other window is left, and only the user closing it
// ends the application.
bool TrayItem::becomeWindow()
{
    m_trayWait.stop();
    if (std::exchange(m_isWindow, true))
        return false;
    connect(qApp, &QGuiApplication::lastWindowClosed, this, &TrayItem::showPanelWhenAlone, Qt::QueuedConnection);
    return true;
}

void TrayItem::openWindow()
{
    if (!becomeWindow())
        return;
    prepareWindow();
    openWindowWhenReady();
}

bool TrayItem::listingPending() const
{
    return m_store.hasAccounts() && (m_store.isRefreshing() || (!m_store.lastUpdated() && m_store.errors().isEmpty()));
}

// Everything showing the window needs that its listing does not: its native window, its style, its layout and place at
// the size it has so far, and the window manager's word on its frame. Done while the first listing is awaited, so
// little more than mapping and painting is left once it is in.
void TrayItem::prepareWindow()
{
    m_panel->ensurePolished();
    m_panel->winId();
    fitWindow(false);
    m_panel->adjustSize();
    // Asked once the window has its fixed size: a window manager frames a window the user cannot resize differently.
    m_frame = std::make_unique<WindowFrame>(m_panel->windowHandle());
    m_frameAwaited = m_frame->request();
    centreWindow();
}

// Opened before its listing, the window would grow as the listing came in and move to stay inside the work area;
// mapped before the window manager has said what frame it gets, it could be placed only by a guess. So it opens once
// the first refresh has brought the listing (or its errors) and the window manager has answered, at its size and in
// its place; neither holds it back for longer than a moment.
void TrayItem::openWindowWhenReady()
{
    m_listingAwaited = listingPending();
    if (!m_listingAwaited && !m_frameAwaited) {
        showPanel();
        return;
    }
    m_windowWait = new QObject(this);
    m_frameOverdue = false;
    for (auto signal : { &ServerStore::isRefreshingChanged, &ServerStore::lastUpdatedChanged,
             &ServerStore::errorsChanged, &ServerStore::accountsChanged })
        connect(&m_store, signal, m_windowWait, [this] {
            m_listingAwaited = m_listingAwaited && listingPending();
            openWindowIfReady();
        });
    connect(m_frame.get(), &WindowFrame::told, m_windowWait, [this] {
        noteFrame(true);
        openWindowIfReady();
    });
    QTimer::singleShot(frameWaitMs, m_windowWait, [this] {
        m_frameOverdue = true;
        openWindowIfReady();
    });
    QTimer::singleShot(listingWaitMs, m_windowWait, [this] {
        m_listingAwaited = false;
        openWindowIfReady();
    });
}

void TrayItem::noteFrame(bool told)
{
    if (std::exchange(m_frameAwaited, false))
        qCDebug(lcShell) << "window frame" << (told ? "told" : "not told in time") << windowFrame();
}

void TrayItem::openWindowIfReady()
{
    // A window manager slowed down by a busy machine may answer after frameWaitMs; while the listing is still
    // awaited, waiting on for the frame costs nothing, so the frame is given up only once both waits are over.
    if (!m_windowWait || m_listingAwaited || (m_frameAwaited && !m_frameOverdue))
        return;
    noteFrame(false);
    std::exchange(m_windowWait, nullptr)->deleteLater();
    // The content shows what came in on the next round of the event loop: the window opens after it.
    QMetaObject::invokeMethod(this, &TrayItem::showPanel, Qt::QueuedConnection);
}

void TrayItem::showPanelWhenAlone()
{
    const auto widgets = QApplication::topLevelWidgets();
    const bool alone = std::none_of(widgets.begin(), widgets.end(), [this](QWidget *widget) {
        return widget != m_panel.get() && widget->isVisible() && widget->windowType() != Qt::Popup
            && widget->windowType() != Qt::ToolTip;
    });
    if (alone)
        showPanel();
}

void TrayItem::centreWindow()
{
    const QScreen *screen = m_panel->screen();
    if (!screen)
        return;
    m_panel->adjustSize();
    const QMargins frame = windowFrame();
    const QSize size = m_panel->size();
    const QPoint frameTopLeft = PanelPlacement::centred(size.grownBy(frame), screen->availableGeometry());
    // The client's place, not the frame's: the window manager leaves the client where it is asked to be and draws
    // the frame around it (Qt asks for static gravity), and Qt may not know the frame yet.
    m_panel->setGeometry(QRect(frameTopLeft + QPoint(frame.left(), frame.top()), size));
}

QMargins TrayItem::windowFrame() const
{
    // The window manager's word is asked first: Qt reads it too, but only now and then.
    if (m_frame) {
        if (const auto told = m_frame->extents())
            return *told;
    }
    const QRect frame = m_panel->frameGeometry();
    const QRect client = m_panel->geometry();
    if (frame != client)
        return { client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom() };
    return WindowSize::assumedFrame();
}

void TrayItem::fitWindow(bool keepInside)
{
    const QScreen *screen = m_panel->screen();
    if (!screen)
        return;
    // Room is kept for a frame from the start, so the window opens at the height it keeps once framed.
    const QMargins frame = windowFrame();
    const QRect area = screen->availableGeometry();
    const int margin = MenuContentView::screenMargin;
    const int frameHeight = frame.top() + frame.bottom();
    int limit = area.height() - 2 * margin - std::max(frameHeight, WindowSize::frameRoom().height());
    // A frame taller than the room kept for it takes the margins first: a window on the screen does not shrink by
    // itself while the whole of it fits.
    if (m_windowShown)
        limit = std::max(limit, std::min(m_panel->height(), area.height() - frameHeight));
    Q_EMIT heightLimitChanged(std::max(0, limit));
    // Not before the window manager has placed a new window: until then its position is only Qt's guess.
    if (!keepInside || !m_panel->windowHandle() || !m_panel->windowHandle()->isExposed())
        return;
    const QRect frameGeometry = m_panel->frameGeometry();
    const QPoint topLeft = PanelPlacement::keptInside(frameGeometry, area, margin);
    if (topLeft != frameGeometry.topLeft()) {
        qCDebug(lcShell) << "panel window moved from" << frameGeometry << "into the work area" << area;
        m_panel->move(topLeft);
    }
}

} // namespace vantry
