#pragma once

#include <QObject>

class QWidget;

namespace vantry {

// The combo boxes and spin boxes of a scrolled page take the mouse wheel only while they have focus; otherwise the
// wheel goes on to scroll the page, so a wheel turned to scroll never changes a setting it passes over.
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
};

} // namespace vantry
