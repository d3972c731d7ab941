/*
 * Opens an application-modal message box that asks to confirm a destructive action, and returns
 * without waiting. The answer reaches the caller through the callback. The box deletes itself when
 * closed. A flag shared by both handlers lets the callback run only once, whether a button was
 * clicked or the box closed some other way.
 */
#include "app/panel/ConfirmDestructiveAction.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace vantry {

void confirmDestructiveAction(QWidget *parent, const QString &title, const QString &message,
                              const QString &confirmTitle, std::function<void(bool)> answered)
{
    // Parentless: the panel may hide or rebuild while the alert is up, and the alert must outlive that.
    Q_UNUSED(parent);
    auto *alert = new QMessageBox;
    alert->setObjectName(u"confirmDestructiveAction"_qs);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setIcon(QMessageBox::NoIcon);
    alert->setWindowTitle(title);
    alert->setText(title);
    alert->setInformativeText(message);
    QPushButton *confirm = alert->addButton(confirmTitle, QMessageBox::DestructiveRole);
    confirm->setObjectName(u"confirmButton"_qs);
    QPushButton *cancel = alert->addButton(u"Cancel"_qs, QMessageBox::RejectRole);
    cancel->setObjectName(u"cancelButton"_qs);
    // Cancel is both the default and the escape button, so Return or Escape never confirms.
    alert->setDefaultButton(cancel);
    alert->setEscapeButton(cancel);
    // The answer is reported once, whichever way the alert closes.
    auto reported = std::make_shared<bool>(false);
    QObject::connect(alert, &QMessageBox::buttonClicked, alert, [confirm, answered, reported](QAbstractButton *button) {
        if (*reported)
            return;
        *reported = true;
        answered(button == confirm);
    });
    // Covers a close that no button click has reported yet, which counts as a refusal.
    QObject::connect(alert, &QDialog::finished, alert, [answered, reported](int) {
        if (*reported)
            return;
        *reported = true;
        answered(false);
    });
    alert->setWindowModality(Qt::ApplicationModal);
    alert->open();
    alert->raise();
    alert->activateWindow();
}

} // namespace vantry
