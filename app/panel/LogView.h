#pragma once

#include "kit/ploi/LogExcerpt.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include <optional>
#include <utility>

namespace vantry {

// A deploy log, read-only and monospaced. For a failed deploy the failure excerpt is highlighted and, once the view
// is laid out, the log is scrolled to its end and then to the excerpt. The text is fixed at construction.
//
// A long log goes into the document in parts: first the stretch that is shown at once (the end of a failed log,
// the start of any other), then the rest a few thousand lines per event-loop turn, the view staying where it is.
class LogView : public QPlainTextEdit
{
    Q_OBJECT

public:
    // Lines shown at once, and lines added per turn after that.
    static constexpr int firstPartLines = 2000;
    static constexpr int partLines = 10000;

    LogView(const QString &text, bool failed, QWidget *parent = nullptr);

    // The highlighted stretch in document positions; none without a highlight.
    std::optional<std::pair<int, int>> highlight() const;
    bool revealed() const { return m_revealed; }
    // The whole log is in the document.
    bool isComplete() const { return m_loadedFrom == 0 && m_loadedTo == m_text.size(); }

    // A position in `text` (UTF-16 offset) as a position in the document made from it: the document keeps one
    // block separator where the text has a carriage return and line feed.
    static int documentPosition(const QString &text, qsizetype offset);

Q_SIGNALS:
    // Emitted once the failure reveal has scrolled (failed logs only).
    void failureRevealed();
    // Emitted when the last part of the log has been added.
    void completed();

private:
    void revealFailure();
    void addNextPart();
    // The start of the line `lines` lines above the one holding `position`; 0 when there are fewer.
    static qsizetype lineStartBefore(const QString &text, qsizetype position, int lines);
    // Just past the `lines`-th line feed from `position`; the end of the text when there are fewer.
    static qsizetype lineEndAfter(const QString &text, qsizetype position, int lines);

    QString m_text;
    qsizetype m_loadedFrom = 0;
    qsizetype m_loadedTo = 0;
    std::optional<QTextCursor> m_highlight; // follows the text added before it
    bool m_revealed = false;
};

} // namespace vantry
