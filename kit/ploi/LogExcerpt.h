#pragma once

#include <QRegularExpression>
#include <QStringList>

#include <optional>

namespace vantry {

/// The few lines of a deploy log where the deploy broke.
struct LogExcerpt
{
    /// A half-open stretch [begin, end) of the log text.
    struct Range
    {
        qsizetype begin = 0;
        qsizetype end = 0;

        bool operator==(const Range &) const = default;
    };

    /// One to three lines, oldest first, with dot leaders shortened and horizontal space trimmed.
    QStringList lines;
    /// Where the excerpt sits in the text given to extract(), in UTF-16 code units (QString indices). It starts at
    /// the first non-whitespace character of the first line and ends where the last line ends, so it spans blank
    /// lines between the excerpt lines. Meaningful only for that same text. A QTextDocument filled by setPlainText()
    /// holds one position per code unit except that each CR LF pair becomes a single block break.
    Range range;

    /// The excerpt of a log: the oldest line among the last 20 non-blank lines that reads like a failure (and not
    /// like a change summary) and up to two lines after it, else the last three lines. None for a blank log.
    /// Pure and thread-safe.
    static std::optional<LogExcerpt> extract(const QString &log);

    /// An excerpt line as it is drawn: every control character but the tab is replaced, C0 ones and DEL by their
    /// Control Pictures symbol (U+2400…), C1 ones by U+FFFD. Text measuring and eliding may take controls for
    /// something else (Qt's eliding reads U+009C as the end of a shorter variant and drops the rest).
    static QString printable(QString line);

    /// Lines that read like a failure (case-insensitive).
    static const QRegularExpression &failurePattern();
    /// Lines of a version-control change summary (case-sensitive).
    static const QRegularExpression &noisePattern();

    bool operator==(const LogExcerpt &) const = default;
};

} // namespace vantry
