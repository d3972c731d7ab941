#pragma once

#include "kit/ploi/LogExcerpt.h"

#include <QPlainTextEdit>

#include <optional>

namespace vantry {

// A deploy log, read-only and monospaced. For a failed deploy the failure excerpt is highlighted and, once the view
// is laid out, the log is scrolled to its end and then to the excerpt. The text is fixed at construction.
class LogView : public QPlainTextEdit
{
    Q_OBJECT

public:
    LogView(const QString &text, bool failed, QWidget *parent = nullptr);

    // The highlighted stretch in document positions; none without a highlight.
    const std::optional<std::pair<int, int>> &highlight() const { return m_highlight; }
    bool revealed() const { return m_revealed; }

    // A position in `text` (UTF-16 offset) as a position in the document made from it: the document keeps one
    // block separator where the text has a carriage return and line feed.
    static int documentPosition(const QString &text, qsizetype offset);

Q_SIGNALS:
    // Emitted once the failure reveal has scrolled (failed logs only).
    void failureRevealed();

private:
    void revealFailure();

    std::optional<std::pair<int, int>> m_highlight;
    bool m_revealed = false;
};

} // namespace vantry
