#include "app/shell/TrayItem.h"

#include "app/panel/MenuContentView.h"
#include "app/shell/PanelPlacement.h"

#include "kit/store/ServerStore.h"
#include "platform/BundleInfo.h"
#include "platform/NamedIconEngine.h"
#include "platform/PanelColors.h"
#include "platform/SymbolIcon.h"
#include "platform/SystemTrayWatch.h"
#include "platform/TrayBackground.h"
#include "platform/WindowFrame.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QLoggingCategory>
#include <QMenu>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace vantry {

Q_DECLARE_LOGGING_CATEGORY(lcShell)

namespace {

constexpr int iconSizes[] = { 16, 22, 24, 32, 48, 64 };

QPixmap tintedSvg(const QString &path, int size, const QColor &color)
{
    // The SVG icon engine (a plugin) draws the image; only its shape is kept.
    QPixmap pixmap = QIcon(path).pixmap(size, size);
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    return pixmap;
}

} // namespace

TrayItem::TrayItem(ServerStore &store, QWidget *content, QObject *parent)
    : TrayItem(store, content, IconGeometry(), parent)
{
}

TrayItem::TrayItem(ServerStore &store, QWidget *content, IconGeometry iconGeometry, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_panel(std::make_unique<QWidget>())
    , m_menu(std::make_unique<QMenu>())
    , m_iconGeometry(std::move(iconGeometry))
{
    m_panel->setObjectName(QStringLiteral("panelWindow"));
    m_panel->setWindowTitle(QStringLiteral("Vantry"));
    auto *layout = new QVBoxLayout(m_panel.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    if (content)
        layout->addWidget(content);
    m_panel->installEventFilter(this);

    QAction *open = m_menu->addAction(QStringLiteral("Open Vantry"));
    open->setObjectName(QStringLiteral("openPanelAction"));
    m_menu->addSeparator();
    QAction *settings = m_menu->addAction(QStringLiteral("Settings…"));
    QAction *quit = m_menu->addAction(QStringLiteral("Quit Vantry"));
    connect(open, &QAction::triggered, this, &TrayItem::showPanel);
    connect(settings, &QAction::triggered, this, [this] {
        hidePanel();
        Q_EMIT settingsRequested();
    });
    connect(quit, &QAction::triggered, this, &TrayItem::quitRequested);

    m_trayWait.setSingleShot(true);
    m_trayWait.setInterval(defaultTrayWaitMs);
    connect(&m_trayWait, &QTimer::timeout, this, &TrayItem::openWindow);
    if (m_iconGeometry) {
        useTray();
    } else {
        // Qt is asked about the tray only once one is there: it decides on its first answer, for the whole run,
        // whether its icons speak StatusNotifierItem.
        m_trayWatch = std::make_unique<SystemTrayWatch>();
        if (m_trayWatch->isAvailable() && QSystemTrayIcon::isSystemTrayAvailable())
            useTray();
        else
            connect(m_trayWatch.get(), &SystemTrayWatch::appeared, this, &TrayItem::moveToTray);
    }

    for (auto signal : { &ServerStore::serversChanged, &ServerStore::sitesChanged, &ServerStore::errorsChanged,
             &ServerStore::deployFailuresChanged, &ServerStore::accountsChanged })
        connect(&m_store, signal, this, &TrayItem::updateIcon);
    // For start-up measurements and end-to-end runs.
    connect(&m_store, &ServerStore::lastUpdatedChanged, this, [] { qCDebug(lcShell) << "listing refreshed"; });
    qApp->installEventFilter(this);
    updateIcon();
}

TrayItem::~TrayItem()
{
    qApp->removeEventFilter(this);
}

QIcon TrayItem::menuBarIcon(const QColor &color)
{
    QIcon icon;
    for (int size : iconSizes)
        icon.addPixmap(tintedSvg(QStringLiteral(":/MenuBarIcon.svg"), size, color));
    // Installed with the application under this name (resources/CMakeLists.txt).
    return NamedIconEngine::icon(icon, BundleInfo::identifier() + QStringLiteral("-symbolic"));
}

QIcon TrayItem::warningIcon(const QColor &color)
{
    const QString symbol = QStringLiteral("exclamationmark.triangle");
    QIcon icon;
    for (int size : iconSizes)
        icon.addPixmap(SymbolIcon::pixmap(symbol, size, color));
    return NamedIconEngine::icon(icon, SymbolIcon::themeName(symbol));
}

QColor TrayItem::glyphColor(const QColor &trayBackground)
{
    // The foreground colours of symbolic icons on dark and on light panels.
    const QColor light(0xee, 0xee, 0xec);
    const QColor dark(0x2e, 0x34, 0x36);
    return PanelColors::contrastRatio(light, trayBackground) >= PanelColors::contrastRatio(dark, trayBackground) ? light
                                                                                                                 : dark;
}

QColor TrayItem::iconColor(const std::optional<QColor> &trayBackground, const QPalette &palette)
{
    // Where the tray's colour could be seen, the glyph stands out from it. Elsewhere the desktop palette's text
    // colour is the best guess; a StatusNotifierItem host that recolours symbolic icons uses the icon's name instead.
    if (trayBackground)
        return glyphColor(*trayBackground);
    return palette.color(QPalette::WindowText);
}

QColor TrayItem::iconColor() const
{
    return iconColor(m_trayBackground, QApplication::palette());
}

void TrayItem::updateIcon()
{
    const auto health = m_store.health();
    const bool warning = health && *health == Health::failing;
    const QColor color = iconColor();
    // The store announces many changes per refresh; the tray host hears only of a different image.
    if (warning == m_showsWarning && color == m_shownColor)
        return;
    m_showsWarning = warning;
    m_shownColor = color;
    const QIcon icon = warning ? warningIcon(color) : menuBarIcon(color);
    if (m_tray)
        m_tray->setIcon(icon);
    m_panel->setWindowIcon(icon);
}

void TrayItem::scheduleTraySample()
{
    if (!m_tray || m_samplePending)
        return;
    m_samplePending = true;
    QMetaObject::invokeMethod(this, &TrayItem::sampleTrayBackground, Qt::QueuedConnection);
}

void TrayItem::sampleTrayBackground()
{
    m_samplePending = false;
    const QRect icon = m_iconGeometry();
    // One of our own windows over the icon (the panel, where no window manager keeps it off the tray) would be read
    // as the tray; the icon's own window is the one exactly on the icon.
    const QWidgetList windows = QApplication::topLevelWidgets();
    if (std::any_of(windows.begin(), windows.end(), [&icon](const QWidget *window) {
            const QRect onScreen(window->mapToGlobal(QPoint()), window->size());
            return window->isVisible() && onScreen != icon && onScreen.intersects(icon);
        }))
        return;
    const std::optional<QColor> background = TrayBackground::sample(icon);
    // What was seen last stays while nothing can be seen (no geometry yet, or a tray that reports none).
    if (!background || background == m_trayBackground)
        return;
    m_trayBackground = background;
    qCDebug(lcShell).noquote() << "tray colour" << background->name() << "glyph" << iconColor().name();
    updateIcon();
}

void TrayItem::useTray()
{
    // A drop-down: no frame, no taskbar entry, above other windows.
    m_panel->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_tray = new QSystemTrayIcon(this);
    m_tray->setToolTip(QStringLiteral("Vantry"));
    m_tray->setContextMenu(m_menu.get());
    if (!m_iconGeometry)
        m_iconGeometry = [tray = m_tray] { return tray->geometry(); };
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            togglePanel();
    });
    // Qt follows the tray from here on (a tray that restarts gets the icon back). The watch may be what called: it
    // goes once that call is over, or with the item.
    if (QObject *watch = m_trayWatch.release()) {
        watch->setParent(this);
        watch->deleteLater();
    }
}

void TrayItem::show(Start start)
{
    if (m_tray) {
        showIcon();
    } else if (start == Start::atLogin) {
        // Started with the session, perhaps before the desktop's panel and its tray: nothing shows while the tray is
        // awaited, and the window opens only if none comes.
        qCDebug(lcShell) << "waiting for a tray";
        m_trayWait.start();
    } else {
        openWindow();
    }
}

void TrayItem::showIcon()
{
    m_tray->show();
    qCDebug(lcShell) << "tray icon shown";
    scheduleTraySample();
}

void TrayItem::moveToTray()
{
    if (m_tray || !m_trayWatch || !m_trayWatch->isAvailable() || !QSystemTrayIcon::isSystemTrayAvailable())
        return;
    // The window only stood in for the tray. It closes without a word: its content stays as it is, search text
    // included, and drops down from the icon from now on.
    m_trayWait.stop();
    disconnect(qApp, &QGuiApplication::lastWindowClosed, this, &TrayItem::showPanelWhenAlone);
    delete m_windowWait;
    m_frame.reset();
    m_panel->hide();
    useTray();
    // The tray hears of the icon as it changes; a new tray has heard nothing yet.
    m_shownColor = QColor();
    updateIcon();
    qCDebug(lcShell) << "tray appeared";
    showIcon();
}

void TrayItem::togglePanel()
{
    // A click on the icon first takes the focus from the open panel, which closes it; that same click must not
    // open it again.
    if (m_closedByDeactivation.isValid() && m_closedByDeactivation.elapsed() < 300) {
        m_closedByDeactivation.invalidate();
        return;
    }
    if (m_panel->isVisible() && m_tray)
        hidePanel();
    else
        showPanel();
}

void TrayItem::showPanel()
{
    // Shown some other way first (another start of the application asked for it).
    delete m_windowWait;
    m_wasActive = false;
    if (m_tray) {
        placePanel();
    } else {
        // Asked for while a tray is awaited (another start of the application): the window opens now.
        becomeWindow();
        fitWindow(false);
        if (!m_windowShown) {
            // Placed here, not left to the window manager: until it says where it put a new window, Qt takes the
            // window to be in the screen's top-left corner, and keeping that inside the work area put it there, its
            // frame's left edge off the screen. It is placed once, with the frame the window manager said it will
            // draw or room for one, and not moved when framed: a window that jumps as it appears looks broken.
            m_windowShown = true;
            centreWindow();
        } else if (QWindow *window = m_panel->windowHandle()) {
            // Back where the user left it: a window manager places a window that comes back without a position anew.
            window->setPosition(window->position());
        }
    }
    const QSize placed = m_panel->size();
    m_panel->show();
    // Shown on another screen than last time, the panel fits its height to that screen: place it again.
    if (m_tray) {
        m_panel->adjustSize();
        if (m_panel->size() != placed)
            placePanel();
    }
    m_panel->raise();
    m_panel->activateWindow();
    qCDebug(lcShell) << "panel shown";
}

// Start-up marks: the panel's first frame, and its first with the listing in. Noted after the event has been handled,
// so the frame is really drawn.
void TrayItem::notePainted()
{
    const bool first = !m_painted;
    const bool listed = !m_listingPainted && !listingPending();
    if (!first && !listed)
        return;
    m_painted = true;
    m_listingPainted = m_listingPainted || listed;
    QMetaObject::invokeMethod(
        this,
        [this, first, listed] {
            if (first) {
                qCDebug(lcShell) << "panel painted";
                Q_EMIT panelPainted();
            }
            if (listed)
                qCDebug(lcShell) << "listing painted";
        },
        Qt::QueuedConnection);
}

void TrayItem::hidePanel()
{
    if (m_tray)
        m_panel->hide();
}

void TrayItem::placePanel()
{
    const QScopedValueRollback placing(m_placing, true);
    const QList<QScreen *> screens = QGuiApplication::screens();
    QList<PanelPlacement::Screen> areas;
    for (const QScreen *screen : screens)
        areas.append({ screen->geometry(), screen->availableGeometry() });
    const QRect icon = m_tray ? m_iconGeometry() : QRect();
    const QPoint cursor = QCursor::pos();
    const auto place = [&](const QSize &size) {
        return PanelPlacement::place(icon, cursor, areas, size, MenuContentView::screenMargin);
    };
    // The room next to the icon caps the height, and the height then decides the corner.
    const PanelPlacement room = place(m_panel->size());
    if (room.screen < 0)
        return;
    m_panel->setScreen(screens.at(room.screen));
    Q_EMIT heightLimitChanged(room.maximumHeight);
    m_panel->adjustSize();
    const PanelPlacement placement = place(m_panel->sizeHint().expandedTo(m_panel->minimumSizeHint()));
    qCDebug(lcShell) << "panel placed at" << placement.topLeft << "size" << m_panel->size() << "icon" << icon
                     << "work area" << areas.at(placement.screen).available;
    m_panel->move(placement.topLeft);
}

bool TrayItem::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) {
        updateIcon();
        scheduleTraySample();
    } else if (event->type() == QEvent::Expose) {
        // An XEmbed tray exposes the icon's window as it docks it and whenever it redraws (a new panel colour
        // among them); any window's exposure is a cheap cue to look at the tray again.
        scheduleTraySample();
        // The window manager frames a new window before it shows it.
        if (!m_tray && watched == m_panel->windowHandle())
            fitWindow(false);
    }
    if (watched == m_panel.get()) {
        switch (event->type()) {
        case QEvent::Paint:
        case QEvent::UpdateRequest: notePainted(); break;
        case QEvent::WindowActivate: m_wasActive = true; break;
        case QEvent::Resize:
            // A panel that grows while open (a banner, a notice) is placed anew, so its foot stays on the screen.
            if (m_tray && m_panel->isVisible() && !m_placing)
                placePanel();
            else if (!m_tray)
                fitWindow(true);
            break;
        case QEvent::Move:
            // Framed by the window manager, or moved to another screen by the user.
            if (!m_tray)
                fitWindow(false);
            break;
        case QEvent::Close:
            if (!m_tray && event->spontaneous())
                Q_EMIT quitRequested();
            else if (!m_tray)
                QMetaObject::invokeMethod(this, &TrayItem::showPanelWhenAlone, Qt::QueuedConnection);
            break;
        case QEvent::WindowDeactivate:
            // Like a drop-down: gone once the user works elsewhere, but only after it really had the focus (a
            // desktop without a window manager never gives it).
            if (m_wasActive && m_tray && !QApplication::activeModalWidget() && !QApplication::activePopupWidget()) {
                m_closedByDeactivation.start();
                QMetaObject::invokeMethod(this, &TrayItem::hidePanel, Qt::QueuedConnection);
            }
            break;
        default: break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vantry
