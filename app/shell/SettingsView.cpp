/*
 * Builds the settings tab view and keeps the chosen tab in the user defaults. The constructor
 * turns the stored text into a tab with tabFromRawValue and selects it. After that, each tab
 * change writes rawValue back, and setTab goes through that same change path.
 */
#include "app/shell/SettingsView.h"

#include "app/panel/PaletteIcon.h"
#include "app/panel/WindowSize.h"
#include "app/shell/AboutSettings.h"
#include "platform/UserDefaults.h"

#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vantry {

std::optional<SettingsView::Tab> SettingsView::tabFromRawValue(const QString &raw)
{
    if (raw == u"general")
        return Tab::general;
    if (raw == u"about")
        return Tab::about;
    return std::nullopt;
}

QString SettingsView::rawValue(Tab tab)
{
    // Every tab but About maps to "general", so the two conversions round-trip for both tabs.
    return tab == Tab::about ? u"about"_qs : u"general"_qs;
}

SettingsView::SettingsView(ServerStore &store, UserDefaults &defaults, Updater *updater,
    GeneralSettings::Environment environment, QWidget *parent)
    : QWidget(parent)
    , m_defaults(defaults)
{
    setObjectName(u"settingsView"_qs);
    setFixedSize(WindowSize::of(QSize(500, 480)));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(u"settingsTabs"_qs);
    m_tabs->setDocumentMode(true);
    layout->addWidget(m_tabs);

    m_general = new GeneralSettings(store, defaults, std::move(environment), m_tabs);
    m_tabs->addTab(m_general, PaletteIcon::symbol(u"gearshape"_qs, m_tabs->tabBar()), tr("General"));
    m_about = new AboutSettings(updater, m_tabs);
    m_tabs->addTab(m_about, PaletteIcon::symbol(u"info.circle"_qs, m_tabs->tabBar()), tr("About"));

    // A stored text that names no tab opens General.
    m_tab = tabFromRawValue(defaults.string(tabKey).value_or(QString())).value_or(Tab::general);
    // Index 0 is General and 1 is About, in the order the tabs were added. This is set before the
    // connection below, so opening the view never writes the value back.
    m_tabs->setCurrentIndex(m_tab == Tab::about ? 1 : 0);
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        m_tab = index == 1 ? Tab::about : Tab::general;
        m_defaults.set(tabKey, rawValue(m_tab));
    });
}

void SettingsView::setTab(Tab tab)
{
    // A changed index reaches currentChanged, which updates m_tab and stores the tab.
    m_tabs->setCurrentIndex(tab == Tab::about ? 1 : 0);
}

} // namespace vantry
