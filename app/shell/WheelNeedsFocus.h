#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace vantry {

// The combo boxes and spin boxes of a scrolled page take the mouse wheel only once the user has given them focus in
// this showing of their window; otherwise the wheel goes on to scroll the page, so a wheel turned to scroll never
// changes a setting it passes over. A window shown again hands its focus back to the control that had it, which the
// user may have left long ago: that focus alone does not give the wheel. A control with focus shows it.
class WheelNeedsFocus : public QObject
{
    Q_OBJECT

public:
    // Guards every such control in `page` (made before the call).
    static void guard(QWidget *page);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;

    static bool paintShowingFocus(QWidget *control, QEvent *event);

    // The control the user gave focus to in this showing of the window.
    QPointer<QWidget> m_chosen;
};

} // namespace vantry
