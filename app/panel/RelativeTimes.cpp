/*
 * Walks the root's children on each refresh, so RelativeText objects added later are found without
 * registering. A coarse repeating timer drives refreshes while the root is shown; an event filter
 * on the root refreshes and starts it on Show and stops it on Hide.
 */
#include "app/panel/RelativeTimes.h"

#include "app/panel/RelativeText.h"

#include <QEvent>
#include <QWidget>

namespace vantry {

RelativeTimes::RelativeTimes(QWidget *root, std::shared_ptr<Clock> clock)
    : QObject(root)
    , m_root(root)
    , m_clock(std::move(clock))
{
    m_timer.setInterval(interval);
    m_timer.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &RelativeTimes::update);
    root->installEventFilter(this);
    // A root already on screen sends no further Show, so the timer starts here.
    if (root->isVisible())
        m_timer.start();
}

void RelativeTimes::update()
{
    const QDateTime now = this->now();
    const QList<RelativeText *> texts = m_root->findChildren<RelativeText *>();
    for (RelativeText *text : texts)
        text->update(now);
}

bool RelativeTimes::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_root) {
        if (event->type() == QEvent::Show) {
            // Back on screen after a while: the words may be hours old.
            update();
            m_timer.start();
        } else if (event->type() == QEvent::Hide) {
            m_timer.stop();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vantry
