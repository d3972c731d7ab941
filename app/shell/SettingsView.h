#pragma once

#include "app/shell/GeneralSettings.h"

#include <QWidget>

#include <optional>

class QTabWidget;

namespace vantry {

class AboutSettings;
class ServerStore;
class Updater;
class UserDefaults;

// The settings' tab view: General and About, 500 by 480. The selected tab is kept under "settingsTab".
class SettingsView : public QWidget
{
    Q_OBJECT

public:
    enum class Tab { general, about };

    static inline const QString tabKey = QStringLiteral("settingsTab");

    // Exactly "general" or "about"; none for any other text.
    static std::optional<Tab> tabFromRawValue(const QString &raw);
    static QString rawValue(Tab tab);

    SettingsView(ServerStore &store, UserDefaults &defaults, Updater *updater, GeneralSettings::Environment environment,
        QWidget *parent = nullptr);

    Tab tab() const { return m_tab; }
    void setTab(Tab tab);

    GeneralSettings *generalSettings() const { return m_general; }
    AboutSettings *aboutSettings() const { return m_about; }

private:
    UserDefaults &m_defaults;
    Tab m_tab = Tab::general;
    QTabWidget *m_tabs = nullptr;
    GeneralSettings *m_general = nullptr;
    AboutSettings *m_about = nullptr;
};

} // namespace vantry
