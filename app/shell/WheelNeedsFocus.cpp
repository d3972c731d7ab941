#include "app/shell/WheelNeedsFocus.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>

namespace vantry {

void WheelNeedsFocus::guard(QWidget *page)
{
    auto *filter = new WheelNeedsFocus(page);
    QList<QWidget *> controls;
    for (QComboBox *combo : page->findChildren<QComboBox *>())
        controls << combo;
    for (QAbstractSpinBox *spin : page->findChildren<QAbstractSpinBox *>())
        controls << spin;
    for (QWidget *control : std::as_const(controls)) {
        // Their default, wheel focus, would hand them focus, and the wheel with it, as the wheel passes over.
        control->setFocusPolicy(Qt::StrongFocus);
        control->installEventFilter(filter);
    }
}

bool WheelNeedsFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel && !static_cast<QWidget *>(watched)->hasFocus()) {
        // Left unaccepted, the event goes on to the parents: the scroll area scrolls.
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vantry
