/*
 * Wraps the settings view in a top-level window whose fixed-size layout makes the window take the
 * view's size.
 */
#include "app/shell/SettingsWindow.h"

#include "app/shell/SettingsView.h"

#include <QVBoxLayout>

namespace vantry {

SettingsWindow::SettingsWindow(ServerStore &store, UserDefaults &defaults, Updater *updater,
    GeneralSettings::Environment environment, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(u"settings"_qs);
    setWindowTitle(tr("Vantry Settings"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_view = new SettingsView(store, defaults, updater, std::move(environment), this);
    layout->addWidget(m_view);
}

void SettingsWindow::present()
{
    // Clears only the minimized flag, which keeps a maximized state, before show, raise and
    // activate bring the window forward.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

} // namespace vantry
