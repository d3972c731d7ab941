#include "kit/ploi/LogExcerpt.h"

#include "kit/ploi/TextRules.h"

#include <QVarLengthArray>

namespace vantry {

namespace {

constexpr qsizetype windowSize = 20;
constexpr qsizetype excerptSize = 3;

// The patterns keep ICU's meaning on PCRE2. \w, \s and \d are spelled out as ICU's sets (PCRE2's Unicode \w lacks
// marks and connector punctuation, its \s lacks U+0085 and U+000B), and \b follows ICU's rule: never before a
// combining (Grapheme_Extend) or format character, and the character before is the nearest one that is neither.
// PCRE2 has no variable-length look-behind, so runs of up to eight such characters are skipped.
QString word() { return QStringLiteral("[\\p{Alphabetic}\\p{M}\\p{Nd}\\p{Pc}\\x{200C}\\x{200D}]"); }
QString space() { return QStringLiteral("\\p{White_Space}"); }
QString digit() { return QStringLiteral("\\p{Nd}"); }
QString extend() { return QStringLiteral("[\\p{Grapheme_Extend}\\p{Cf}]"); }
constexpr int maxSkippedExtends = 8;

QString wordBoundary()
{
    QStringList wordBefore;
    for (int run = 0; run <= maxSkippedExtends; ++run)
        wordBefore << QStringLiteral("(?!%1)%2").arg(extend(), word()) + extend().repeated(run);
    const QString before = wordBefore.join(u'|');
    return QStringLiteral("(?!%1)(?:(?<=%2)(?!%3)|(?<!%2)(?=%3))").arg(extend(), before, word());
}

QRegularExpression compiled(const QString &pattern, QRegularExpression::PatternOptions options)
{
    QRegularExpression regex(pattern, options | QRegularExpression::UseUnicodePropertiesOption);
    Q_ASSERT(regex.isValid());
    regex.optimize(); // compile now, inside the one-time initialisation, so later matches only read
    return regex;
}

const QRegularExpression &dotLeaderPattern()
{
    static const QRegularExpression pattern =
        compiled(QStringLiteral("%1*\\.{4,}%1*").arg(space()), QRegularExpression::NoPatternOption);
    return pattern;
}

// Unicode White_Space; every such character is in the BMP.
bool isWhiteSpace(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x09 && u <= 0x0D) || u == 0x20 || u == 0x85 || u == 0xA0 || u == 0x1680 || (u >= 0x2000 && u <= 0x200A)
        || u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F || u == 0x3000;
}

bool isBlank(QStringView piece)
{
    for (const QChar c : piece) {
        if (!isWhiteSpace(c))
            return false;
    }
    return true;
}

// A line feed right after a carriage return belongs to a CR LF pair, which does not end a line.
bool endsLine(QStringView log, qsizetype i)
{
    return log[i] == u'\n' && (i == 0 || log[i - 1] != u'\r');
}

// PCRE2 refuses to match malformed UTF-16; a lone surrogate becomes U+FFFD (same length, same non-word class).
QString matchable(QString line)
{
    if (line.isValidUtf16())
        return line;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        const bool pairedHigh = c.isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate();
        if (pairedHigh)
            ++i;
        else if (c.isSurrogate())
            line[i] = QChar::ReplacementCharacter;
    }
    return line;
}

QString cleaned(QString line)
{
    line.replace(dotLeaderPattern(), QStringLiteral(" \u2026 "));
    return text::trimmedBlanks(line);
}

} // namespace

QString LogExcerpt::printable(QString line)
{
    for (QChar &c : line) {
        const char16_t u = c.unicode();
        if (u < 0x20 && u != u'\t')
            c = QChar(char16_t(0x2400 + u));
        else if (u == 0x7F)
            c = QChar(char16_t(0x2421));
        else if (u >= 0x80 && u <= 0x9F)
            c = QChar::ReplacementCharacter;
    }
    return line;
}

const QRegularExpression &LogExcerpt::failurePattern()
{
    static const QRegularExpression pattern = [] {
        const QString b = wordBoundary();
        return compiled(b
                            + QStringLiteral("(error|errors|fail|failed|failure|fatal|could not|cannot|can't|not found|"
                                             "denied|no such (?:fi|\\x{FB01})le)")
                            + b + u'|' + word() + QStringLiteral("*Exception") + b
                            + QStringLiteral("|ERR!|exited with code [1-9]"),
                        QRegularExpression::CaseInsensitiveOption);
    }();
    return pattern;
}

const QRegularExpression &LogExcerpt::noisePattern()
{
    static const QRegularExpression pattern =
        compiled(QStringLiteral("\\|%1+(%2+|Bin)%3|^%1*(create|delete) mode %2+ ").arg(space(), digit(), wordBoundary()),
                 QRegularExpression::NoPatternOption);
    return pattern;
}

std::optional<LogExcerpt> LogExcerpt::extract(const QString &log)
{
    // Walk back from the end: only the last lines matter, however long the log is.
    struct Span
    {
        qsizetype begin;
        qsizetype end;
    };
    QVarLengthArray<Span, windowSize> newestFirst;
    const QStringView text(log);
    qsizetype end = text.size();
    while (newestFirst.size() < windowSize) {
        qsizetype begin = end;
        while (begin > 0 && !endsLine(text, begin - 1))
            --begin;
        if (!isBlank(text.sliced(begin, end - begin)))
            newestFirst.append({begin, end});
        if (begin == 0)
            break;
        end = begin - 1;
    }
    const qsizetype count = newestFirst.size();
    if (count == 0)
        return std::nullopt;
    const auto span = [&](qsizetype oldestFirstIndex) { return newestFirst[count - 1 - oldestFirstIndex]; };
    const auto line = [&](qsizetype index) { return log.mid(span(index).begin, span(index).end - span(index).begin); };

    qsizetype start = std::max<qsizetype>(0, count - excerptSize);
    for (qsizetype i = 0; i < count; ++i) {
        const QString candidate = matchable(line(i));
        if (failurePattern().match(candidate).hasMatch() && !noisePattern().match(candidate).hasMatch()) {
            start = i;
            break;
        }
    }

    LogExcerpt excerpt;
    const qsizetype last = std::min(start + excerptSize, count) - 1;
    for (qsizetype i = start; i <= last; ++i)
        excerpt.lines << cleaned(matchable(line(i)));
    qsizetype begin = span(start).begin;
    while (isWhiteSpace(log[begin]))
        ++begin;
    excerpt.range = {begin, span(last).end};
    return excerpt;
}

} // namespace vantry
