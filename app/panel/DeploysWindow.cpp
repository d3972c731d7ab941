#include "app/panel/DeploysWindow.h"

namespace vantry {

void DeploysWindow::open(const Site &site, const std::optional<QString> &serverName,
                         const std::optional<QString> &initialSelection, ServerStore &store)
{
    Q_UNUSED(site);
    Q_UNUSED(serverName);
    Q_UNUSED(initialSelection);
    Q_UNUSED(store);
}

DeploysWindow *DeploysWindow::window(qint64 siteID)
{
    return windows().value(siteID);
}

DeploysWindow::DeploysWindow(const Site &site)
{
    Q_UNUSED(site);
}

void DeploysWindow::setView(DeploysView *view)
{
    m_view = view;
}

void DeploysWindow::saveFrame() const {}
void DeploysWindow::moveEvent(QMoveEvent *event) { QWidget::moveEvent(event); }
void DeploysWindow::resizeEvent(QResizeEvent *event) { QWidget::resizeEvent(event); }

QHash<qint64, DeploysWindow *> &DeploysWindow::windows()
{
    static QHash<qint64, DeploysWindow *> registry;
    return registry;
}

} // namespace vantry
