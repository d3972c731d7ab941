#pragma once

#include "kit/store/Clock.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>

class QWidget;

namespace vantry {

// Keeps every RelativeText under a widget current: when asked (the store changed), each time the widget comes on
// screen, and every 15 seconds while it is there (often enough for "Updated 40 seconds ago"; a tick that changes
// no text costs a walk over the widget's children). Times are read from the store's clock.
class RelativeTimes : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds interval { 15 };

    RelativeTimes(QWidget *root, std::shared_ptr<Clock> clock);

    QDateTime now() const { return m_clock->now(); }
    void update();
    // Runs only while the widget is on screen. Tests fire it.
    QTimer &timer() { return m_timer; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_root;
    std::shared_ptr<Clock> m_clock;
    QTimer m_timer;
};

} // namespace vantry
