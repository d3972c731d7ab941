#pragma once

#include <QWidget>

#include <functional>

namespace vantry {

// The panel's three command rows: the Ploi dashboard, the settings and quitting. Their keyboard shortcuts are the
// panel's; the rows only show them.
class PanelFooter : public QWidget
{
    Q_OBJECT

public:
    PanelFooter(std::function<void()> openDashboard, std::function<void()> openSettings, std::function<void()> quit,
                QWidget *parent = nullptr);

    static QKeySequence settingsShortcut();
    static QKeySequence quitShortcut();
};

} // namespace vantry
