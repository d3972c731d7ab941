#include "app/shell/WheelNeedsFocus.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>

namespace vantry {

void WheelNeedsFocus::guard(QWidget *page)
{
    auto *filter = new WheelNeedsFocus(page);
    QList<QWidget *> controls;
    for (QComboBox *combo : page->findChildren<QComboBox *>())
        controls << combo;
    for (QAbstractSpinBox *spin : page->findChildren<QAbstractSpinBox *>()) {
        controls << spin;
        // A click into the text reaches the field, whose focus is the spin box's.
        for (QLineEdit *field : spin->findChildren<QLineEdit *>())
            field->installEventFilter(filter);
    }
    for (QWidget *control : std::as_const(controls)) {
        // Their default, wheel focus, would hand them focus, and the wheel with it, as the wheel passes over.
        control->setFocusPolicy(Qt::StrongFocus);
        control->installEventFilter(filter);
    }
}

bool WheelNeedsFocus::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = static_cast<QWidget *>(watched);
    QWidget *control = widget->focusProxy() ? widget->focusProxy() : widget;
    switch (event->type()) {
    case QEvent::FocusIn: {
        // Not the focus a window hands back on activation, nor the one a closing popup returns.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            m_chosen = control;
        break;
    }
    case QEvent::MouseButtonPress: m_chosen = control; break;
    case QEvent::Hide:
        // The window closed or the page left; a minimised window keeps its showing.
        if (!event->spontaneous() && m_chosen == control)
            m_chosen = nullptr;
        break;
    case QEvent::Wheel:
        if (!control->hasFocus() || m_chosen != control) {
            // Left unaccepted, the event goes on to the parents: the scroll area scrolls.
            event->ignore();
            return true;
        }
        break;
    case QEvent::Paint:
        if (widget == control && control->hasFocus())
            return paintShowingFocus(control, event);
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

// Fusion draws a combo box's focus only once the window has seen focus move by keyboard (Qt::WA_KeyboardFocusChange),
// so a control focused by a click or by the window's activation looks unfocused. The window is marked for this
// control's own painting only: other widgets keep drawing their focus as the style decides.
bool WheelNeedsFocus::paintShowingFocus(QWidget *control, QEvent *event)
{
    QWidget *window = control->window();
    if (window->testAttribute(Qt::WA_KeyboardFocusChange))
        return false;
    window->setAttribute(Qt::WA_KeyboardFocusChange);
    static_cast<QObject *>(control)->event(event);
    window->setAttribute(Qt::WA_KeyboardFocusChange, false);
    return true;
}

} // namespace vantry
