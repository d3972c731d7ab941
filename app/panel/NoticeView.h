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
// after a while; a different notice gets its own full wait, an equal one changes nothing.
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

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void present(const ServerStore::Notice &notice);

    ServerStore::Notice m_notice;
    std::function<void()> m_dismiss;
    QTimer m_timer;
    SymbolLabel *m_icon;
    QLabel *m_text;
};

} // namespace vantry
