#pragma once

#include "kit/store/ServerStore.h"

#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>

class QLabel;

namespace vantry {

class SymbolLabel;

// The line under the list that shows the store's notice, with a dismiss button. It dismisses the notice by itself
// after a while on screen: the wait starts when the line comes into view and pauses while it is hidden (the panel
// closed), so no notice expires unseen. A different notice gets its own full wait, an equal one changes nothing.
class NoticeView : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultWait{6000};

    NoticeView(const ServerStore::Notice &notice, std::function<void()> dismiss,
               std::chrono::milliseconds wait = defaultWait, QWidget *parent = nullptr);

    const ServerStore::Notice &notice() const { return m_notice; }
    void setNotice(const ServerStore::Notice &notice);
    QString text() const;
    QString symbol() const;
    bool isWaiting() const { return m_timer.isActive(); }
    // What is left of the wait.
    std::chrono::milliseconds remainingWait() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void present(const ServerStore::Notice &notice);

    ServerStore::Notice m_notice;
    std::function<void()> m_dismiss;
    std::chrono::milliseconds m_wait;
    std::chrono::milliseconds m_remaining;
    QTimer m_timer;
    SymbolLabel *m_icon;
    QLabel *m_text;
};

} // namespace vantry
