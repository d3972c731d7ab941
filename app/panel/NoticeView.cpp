/*
 * Builds the notice line as a row of status icon, wrapping plain text and dismiss button, and runs
 * a single-shot timer that calls the dismiss callback. present() sets the icon and text and resets
 * the wait; showEvent starts the timer from what is left, and hideEvent saves the remainder and
 * stops it, so the count pauses while hidden. The button and the timeout both call the same
 * m_dismiss; the view never removes itself.
 */
#include "app/panel/NoticeView.h"

#include "app/panel/MenuFont.h"
#include "app/panel/SymbolLabel.h"
#include "platform/PanelColors.h"
#include "platform/SymbolIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace vantry {

// m_remaining starts as the full wait, so the first showEvent runs the whole of it.
NoticeView::NoticeView(const ServerStore::Notice &notice, std::function<void()> dismiss,
                       std::chrono::milliseconds wait, QWidget *parent)
    : QWidget(parent), m_notice(notice), m_dismiss(std::move(dismiss)), m_wait(wait), m_remaining(wait)
{
    setObjectName(u"noticeView"_qs);
    const PanelColors colors(palette());
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    m_icon = new SymbolLabel(QString(), 16, colors.green(), this);
    m_icon->setObjectName(u"noticeIcon"_qs);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    m_text = new QLabel(this);
    m_text->setObjectName(u"noticeText"_qs);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setFont(MenuFont::small());
    m_text->setWordWrap(true);
    row->addWidget(m_text, 1, Qt::AlignTop);

    auto *close = new QToolButton(this);
    close->setObjectName(u"dismissNoticeButton"_qs);
    close->setAutoRaise(true);
    close->setFocusPolicy(Qt::NoFocus);
    close->setIcon(SymbolIcon::tinted(u"xmark"_qs, 14, colors.secondary()));
    close->setIconSize(QSize(14, 14));
    close->setToolTip(u"Dismiss"_qs);
    connect(close, &QToolButton::clicked, this, [this] { m_dismiss(); });
    row->addWidget(close, 0, Qt::AlignTop);

    m_timer.setSingleShot(true);
    // Precise, so the remainder saved on hide and resumed on show stays close to the set wait.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { m_dismiss(); });
    // A newly built widget is not yet visible, so present() only stops the timer here; the first
    // show starts it.
    present(notice);
}

void NoticeView::setNotice(const ServerStore::Notice &notice)
{
    // An equal notice returns here, so its running wait carries on rather than starting over.
    if (notice == m_notice)
        return;
    m_notice = notice;
    present(notice);
}

void NoticeView::present(const ServerStore::Notice &notice)
{
    const PanelColors colors(palette());
    // Any kind other than success gets the red octagon.
    const bool success = notice.kind == ServerStore::Notice::Kind::success;
    m_icon->setSymbol(success ? u"checkmark.circle.fill"_qs : u"xmark.octagon.fill"_qs,
                      success ? colors.green() : colors.red());
    m_text->setText(notice.text);
    // This notice gets its own full wait, counted from now when the line is on screen, else from when it shows.
    m_remaining = m_wait;
    // Hidden: the timer stays stopped and showEvent later starts the full wait.
    if (isVisible())
        m_timer.start(m_remaining);
    else
        m_timer.stop();
}

std::chrono::milliseconds NoticeView::remainingWait() const
{
    // While running, the timer's live remainder; while paused, the value saved by hideEvent or
    // reset by present().
    return m_timer.isActive() ? m_timer.remainingTimeAsDuration() : m_remaining;
}

void NoticeView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Resumes from the saved remainder: with a 6000 ms wait hidden after 2500 ms, hideEvent saved
    // 3500 and this starts 3500.
    m_timer.start(m_remaining);
}

void NoticeView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Only a running timer's remainder is saved; otherwise m_remaining keeps its value.
    if (m_timer.isActive()) {
        m_remaining = m_timer.remainingTimeAsDuration();
        m_timer.stop();
    }
}

QString NoticeView::text() const
{
    return m_text->text();
}

QString NoticeView::symbol() const
{
    return m_icon->symbol();
}

void NoticeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The background is the palette's quaternary fill at half opacity over the whole widget.
    painter.fillRect(rect(), PanelColors::withOpacity(PanelColors(palette()).quaternaryFill(), 0.5));
}

} // namespace vantry
