/*
 * Builds red, word-wrapped labels under a parent, then shows or hides them by whether an optional
 * message is present.
 */
#include "app/shell/WarningLabel.h"

#include "app/panel/TextColor.h"
#include "platform/PanelColors.h"

#include <QLabel>

namespace vantry {

QLabel *warningLabel(const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    // Plain text, so any markup in a message is shown as typed.
    label->setTextFormat(Qt::PlainText);
    setTextColor(label, PanelColors(label->palette()).red());
    return label;
}

void showWarning(QLabel *label, const std::optional<QString> &text)
{
    label->setText(text.value_or(QString()));
    label->setVisible(text.has_value());
}

} // namespace vantry
