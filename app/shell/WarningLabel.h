#pragma once

#include <QString>

#include <optional>

class QLabel;
class QWidget;

namespace vantry {

// A line under a setting that tells what went wrong with it, in red; hidden while it has nothing to say.
QLabel *warningLabel(const QString &objectName, QWidget *parent);

// Shows the text, or hides the label when there is none.
void showWarning(QLabel *label, const std::optional<QString> &text);

} // namespace vantry
