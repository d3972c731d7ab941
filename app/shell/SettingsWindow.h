#pragma once

#include "app/shell/GeneralSettings.h"

#include <QWidget>

namespace vantry {

class ServerStore;
class SettingsView;
class Updater;
class UserDefaults;

// The one "Vantry Settings" window; its size follows the settings view.
class SettingsWindow : public QWidget
{
    Q_OBJECT

public:
    SettingsWindow(ServerStore &store, UserDefaults &defaults, Updater *updater,
        GeneralSettings::Environment environment, QWidget *parent = nullptr);

    SettingsView *view() const { return m_view; }
    // Shows the window, or brings it forward when it is already open.
    void present();

private:
    SettingsView *m_view = nullptr;
};

} // namespace vantry
