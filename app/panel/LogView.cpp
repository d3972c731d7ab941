#include "app/panel/LogView.h"

#include "app/panel/MenuFont.h"
#include "platform/PanelColors.h"

#include <QLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>

namespace vantry {

LogView::LogView(const QString &text, bool failed, QWidget *parent) : QPlainTextEdit(parent)
{
    setObjectName(u"logView"_qs);
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setFont(MenuFont::monospaced(12));
    setFrameShape(QFrame::NoFrame);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    document()->setDocumentMargin(14);
    setPlainText(text);

    if (!failed)
        return;
    if (const std::optional<LogExcerpt> excerpt = LogExcerpt::extract(text)) {
        const int begin = documentPosition(text, excerpt->range.begin);
        const int end = documentPosition(text, excerpt->range.end);
        m_highlight = std::pair{begin, end};

        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(document());
        selection.cursor.setPosition(begin);
        selection.cursor.setPosition(end, QTextCursor::KeepAnchor);
        selection.format.setBackground(PanelColors::withOpacity(PanelColors(palette()).red(), 0.18));
        setExtraSelections({selection});
    }
    // After the pane has been laid out, so the scroll range is known.
    QTimer::singleShot(0, this, &LogView::revealFailure);
}

int LogView::documentPosition(const QString &text, qsizetype offset)
{
    offset = qBound(qsizetype(0), offset, text.size());
    qsizetype pairs = 0;
    for (qsizetype at = text.indexOf(u"\r\n"_qs); at >= 0 && at < offset - 1; at = text.indexOf(u"\r\n"_qs, at + 2))
        ++pairs;
    return int(offset - pairs);
}

void LogView::revealFailure()
{
    if (QWidget *top = window(); top && top->layout())
        top->layout()->activate();
    QScrollBar *bar = verticalScrollBar();
    bar->setValue(bar->maximum());
    if (m_highlight) {
        QTextCursor cursor(document());
        cursor.setPosition(m_highlight->second);
        setTextCursor(cursor);
        ensureCursorVisible();
        // The start wins when the excerpt is taller than the view.
        cursor.setPosition(m_highlight->first);
        setTextCursor(cursor);
        ensureCursorVisible();
    }
    m_revealed = true;
    Q_EMIT failureRevealed();
}

} // namespace vantry
