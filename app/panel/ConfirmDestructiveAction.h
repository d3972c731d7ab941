#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace vantry {

// Asks before a restart or reboot: an application-modal alert with the confirm button (destructive role) and "Cancel".
// The answer arrives through `answered` (true only for the confirm button) once the user chose; the call itself
// returns at once, so no event loop is nested. The alert is named "confirmDestructiveAction".
void confirmDestructiveAction(QWidget *parent, const QString &title, const QString &message,
                              const QString &confirmTitle, std::function<void(bool)> answered);

} // namespace vantry
