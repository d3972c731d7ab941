/*
 * Keeps one deploys window per site id in a static registry and reuses it on each open. open makes
 * a new window, or gives an existing window a fresh view when the identity differs or no view is
 * left. Otherwise it keeps the view and updates its context. Closing a window only hides it. All
 * the windows share one saved frame in the user defaults, which is written half a second after the
 * last move or resize, or at once on hide if a save is pending.
 */
#include "app/panel/DeploysWindow.h"

#include "app/panel/DeploysView.h"
#include "app/panel/WindowSize.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace vantry {

void DeploysWindow::open(const Site &site, const std::optional<QString> &serverName,
                         const std::optional<QString> &initialSelection, ServerStore &store)
{
    // Whatever window is active is closed first, even if it is this site's own window, which is
    // shown again below.
    if (QWidget *active = QApplication::activeWindow())
        active->close();

    // The view's identity: the same one keeps its list and selection, another starts afresh and loads.
    const QString identity = initialSelection.value_or(QString());
    DeploysWindow *window = windows().value(site.id);
    if (!window) {
        window = new DeploysWindow(site);
        window->setView(new DeploysView(store, site, serverName, initialSelection), identity);
        windows().insert(site.id, window);
    } else if (window->m_identity != identity || !window->m_view) {
        window->setView(new DeploysView(store, site, serverName, initialSelection), identity);
    } else {
        window->m_view->setContext(store, site, serverName);
        // A hidden window loads as it comes on screen; one still open behind others is brought forward up to date.
        if (window->isVisible())
            window->m_view->reload();
    }

    // Only the minimised flag is cleared, so a maximised window stays maximised.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    if (!window->isVisible())
        window->cascade();
    window->show();
    window->raise();
    window->activateWindow();
}

DeploysWindow *DeploysWindow::window(qint64 siteID)
{
    return windows().value(siteID);
}

QString DeploysWindow::frameKey()
{
    return u"deploysWindowFrame"_qs;
}

DeploysWindow::DeploysWindow(const Site &site)
{
    setObjectName(u"deploysWindow"_qs);
    setAttribute(Qt::WA_DeleteOnClose, false); // closing only hides it
    // The title keeps the domain the site had when the window was made.
    setWindowTitle(u"Deploys – "_qs + site.domain);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    resize(WindowSize::of(QSize(860, 540)));
    // The window is centred on the primary screen first, so it still has a place when no frame is
    // saved; restoreFrame then replaces this placement.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    restoreFrame();

    m_saveFrame.setSingleShot(true);
    m_saveFrame.setInterval(500);
    connect(&m_saveFrame, &QTimer::timeout, this, &DeploysWindow::saveFrame);
}

void DeploysWindow::setView(DeploysView *view, const QString &identity)
{
    if (m_view) {
        layout()->removeWidget(m_view);
        m_view->hide();
        m_view->deleteLater();
    }
    m_view = view;
    m_identity = identity;
    layout()->addWidget(view);
}

void DeploysWindow::cascade()
{
    // Every window starts from the one frame they share: a second site's window would hide the first exactly.
    constexpr int step = 28;
    const QRect area = screen() ? screen()->availableGeometry() : QRect();
    const auto covers = [this](const QPoint &at) {
        const auto all = windows();
        return std::any_of(all.cbegin(), all.cend(), [this, &at](const DeploysWindow *other) {
            return other != this && other->isVisible() && (other->pos() - at).manhattanLength() < step;
        });
    };
    QPoint at = pos();
    // There is at most one step per registered window. Each step moves 28 points down and right,
    // and wraps to the screen's top-left if the frame would leave the available area. For example,
    // two visible windows at P and P+28 push a third window to P+56.
    for (qsizetype tries = windows().size(); tries > 0 && covers(at); --tries) {
        at += QPoint(step, step);
        if (area.isValid() && !area.contains(QRect(at, frameGeometry().size())))
            at = area.topLeft();
    }
    if (at != pos())
        move(at);
}

void DeploysWindow::restoreFrame()
{
    const std::optional<QByteArray> frame = UserDefaults::standard()->data(frameKey());
    if (frame && !frame->isEmpty())
        restoreGeometry(*frame);
}

void DeploysWindow::saveFrame() const
{
    std::unique_ptr<UserDefaults> defaults = UserDefaults::standard();
    defaults->set(frameKey(), saveGeometry());
    defaults->sync();
}

void DeploysWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // Moves made while the window is hidden, such as the restore or the cascade, are not saved.
    // Each visible change restarts the 500 ms timer, so a drag writes the frame only once.
    if (isVisible())
        m_saveFrame.start();
}

void DeploysWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (isVisible())
        m_saveFrame.start();
}

void DeploysWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A pending save is written at once when the window hides, rather than waiting for the timer.
    if (m_saveFrame.isActive()) {
        m_saveFrame.stop();
        saveFrame();
    }
}

QHash<qint64, DeploysWindow *> &DeploysWindow::windows()
{
    static QHash<qint64, DeploysWindow *> registry;
    return registry;
}

} // namespace vantry
