/*
 * Feeds a fixed log into a read-only text view in slices, keeping the document equal to m_text
 * between m_loadedFrom and m_loadedTo. The constructor loads a first slice: the end of a failed
 * log, or the start of any other. It then queues either revealFailure or addNextPart.
 * revealFailure scrolls to the highlighted excerpt and then starts addNextPart. addNextPart adds
 * one part per event-loop turn, first below the slice until the end, then above it, until
 * isComplete emits completed.
 */
#include "app/panel/LogView.h"

#include "app/panel/MenuFont.h"
#include "platform/PanelColors.h"

#include <QLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>

namespace vantry {

LogView::LogView(const QString &text, bool failed, QWidget *parent) : QPlainTextEdit(parent), m_text(text)
{
    setObjectName(u"logView"_qs);
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setFont(MenuFont::monospaced(12));
    setFrameShape(QFrame::NoFrame);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    document()->setDocumentMargin(14);

    const std::optional<LogExcerpt> excerpt = failed ? LogExcerpt::extract(text) : std::nullopt;
    if (failed) {
        const qsizetype anchor = excerpt ? excerpt->range.begin : text.size();
        m_loadedFrom = std::min(lineStartBefore(text, anchor, firstPartLines / 4),
                                lineStartBefore(text, text.size(), firstPartLines));
        m_loadedTo = text.size();
    } else {
        m_loadedTo = lineEndAfter(text, 0, firstPartLines);
    }
    const QString firstPart = text.mid(m_loadedFrom, m_loadedTo - m_loadedFrom);
    setPlainText(firstPart);

    if (excerpt) {
        QTextCursor cursor(document());
        // Excerpt offsets count from the start of m_text. They are shifted to the slice and then
        // lose one character per CRLF pair.
        cursor.setPosition(documentPosition(firstPart, excerpt->range.begin - m_loadedFrom));
        cursor.setPosition(documentPosition(firstPart, excerpt->range.end - m_loadedFrom), QTextCursor::KeepAnchor);
        m_highlight = cursor;

        QTextEdit::ExtraSelection selection;
        selection.cursor = cursor;
        selection.format.setBackground(PanelColors::withOpacity(PanelColors(palette()).red(), 0.18));
        setExtraSelections({selection});
    }
    // After the pane has been laid out, so the scroll range is known.
    QTimer::singleShot(0, this, failed ? &LogView::revealFailure : &LogView::addNextPart);
}

std::optional<std::pair<int, int>> LogView::highlight() const
{
    if (!m_highlight)
        return std::nullopt;
    return std::pair{m_highlight->selectionStart(), m_highlight->selectionEnd()};
}

int LogView::documentPosition(const QString &text, qsizetype offset)
{
    // Only pairs wholly before `offset` count. Example: in "a\r\nb", offset 3 (the "b") counts one
    // pair and gives 2, which is the position of "b" in the document "a", separator, "b".
    offset = qBound(qsizetype(0), offset, text.size());
    qsizetype pairs = 0;
    for (qsizetype at = text.indexOf(u"\r\n"_qs); at >= 0 && at < offset - 1; at = text.indexOf(u"\r\n"_qs, at + 2))
        ++pairs;
    return int(offset - pairs);
}

qsizetype LogView::lineStartBefore(const QString &text, qsizetype position, int lines)
{
    qsizetype at = std::min(position, text.size());
    // The first pass finds the line feed just before the line holding `position`. Each further
    // pass climbs one line, so `lines` = 0 gives that line's own start.
    for (int i = 0; i <= lines; ++i) {
        if (at <= 0)
            return 0;
        at = text.lastIndexOf(u'\n', at - 1);
        if (at < 0)
            return 0;
    }
    return at + 1;
}

qsizetype LogView::lineEndAfter(const QString &text, qsizetype position, int lines)
{
    qsizetype at = position;
    for (int i = 0; i < lines; ++i) {
        at = text.indexOf(u'\n', at);
        if (at < 0)
            return text.size();
        ++at;
    }
    return at;
}

void LogView::revealFailure()
{
    // Forces the pending layout so the scroll bar's maximum is final before scrolling.
    if (QWidget *top = window(); top && top->layout())
        top->layout()->activate();
    QScrollBar *bar = verticalScrollBar();
    // Starting from the bottom, ensureCursorVisible only scrolls up as far as needed. This leaves
    // the excerpt low in the view with the log's end under it.
    bar->setValue(bar->maximum());
    if (m_highlight) {
        QTextCursor cursor(document());
        cursor.setPosition(m_highlight->selectionEnd());
        setTextCursor(cursor);
        ensureCursorVisible();
        // The start wins when the excerpt is taller than the view.
        cursor.setPosition(m_highlight->selectionStart());
        setTextCursor(cursor);
        ensureCursorVisible();
    }
    m_revealed = true;
    Q_EMIT failureRevealed();
    addNextPart();
}

void LogView::addNextPart()
{
    if (isComplete()) {
        Q_EMIT completed();
        return;
    }
    if (m_loadedTo < m_text.size()) {
        // Text added below what is shown moves nothing.
        const qsizetype to = lineEndAfter(m_text, m_loadedTo, partLines);
        QTextCursor end(document());
        end.movePosition(QTextCursor::End);
        end.insertText(m_text.mid(m_loadedTo, to - m_loadedTo));
        m_loadedTo = to;
    } else {
        // Text added above shifts the lines: keep the same line at the top of the view.
        QScrollBar *bar = verticalScrollBar();
        const QTextBlock top = firstVisibleBlock();
        const int topNumber = top.blockNumber();
        // A wrapped block spans several visual lines; this is how far into the top block the view
        // sits.
        const int withinTop = bar->value() - top.firstLineNumber();
        const int blocksBefore = document()->blockCount();
        // m_loadedFrom is a line start, so `partLines - 1` steps up add exactly `partLines` lines.
        const qsizetype from = lineStartBefore(m_text, m_loadedFrom, partLines - 1);
        QTextCursor start(document());
        start.insertText(m_text.mid(from, m_loadedFrom - from));
        m_loadedFrom = from;
        // The inserted text ends in a line feed, so each old block's number grows by the count of
        // new blocks.
        const QTextBlock moved = document()->findBlockByNumber(topNumber + document()->blockCount() - blocksBefore);
        bar->setValue(moved.firstLineNumber() + withinTop);
    }
    // Each part yields to the event loop, keeping the view responsive on long logs.
    QTimer::singleShot(0, this, &LogView::addNextPart);
}

} // namespace vantry
