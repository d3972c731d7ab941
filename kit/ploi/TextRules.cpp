/*
 * Walks UTF-16 text one code point at a time, so a surrogate pair is classified and case-mapped as
 * one character; trimming keeps line breaks, and capitalising splits words at any white space.
 */
#include "kit/ploi/TextRules.h"

#include <QChar>
#include <QStringView>

namespace vantry::text {

bool isBlank(char32_t c)
{
    // The tab is a control (Cc), not Zs, so it is named on its own; U+00A0 and U+3000 are Zs.
    return c == U'\t' || QChar::category(c) == QChar::Separator_Space;
}

namespace {

// Length in UTF-16 units of the code point starting at i.
qsizetype codePointLength(QStringView s, qsizetype i)
{
    // An unpaired surrogate counts as a single unit of its own.
    return (QChar::isHighSurrogate(s[i].unicode()) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode()))
        ? 2
        : 1;
}

char32_t codePointAt(QStringView s, qsizetype i)
{
    if (codePointLength(s, i) == 2)
        return QChar::surrogateToUcs4(s[i], s[i + 1]);
    return s[i].unicode();
}

} // namespace

QString trimmedBlanks(const QString &s)
{
    qsizetype begin = 0;
    while (begin < s.size() && isBlank(codePointAt(s, begin)))
        begin += codePointLength(s, begin);
    qsizetype end = s.size();
    while (end > begin) {
        qsizetype last = end - 1;
        // Steps back over a whole pair, so a low surrogate is never tested on its own.
        if (last > begin && QChar::isLowSurrogate(s[last].unicode()) && QChar::isHighSurrogate(s[last - 1].unicode()))
            --last;
        if (!isBlank(codePointAt(s, last)))
            break;
        end = last;
    }
    return s.mid(begin, end - begin);
}

QString capitalizedWords(const QString &s)
{
    QString out;
    out.reserve(s.size());
    bool atWordStart = true;
    for (qsizetype i = 0; i < s.size();) {
        const qsizetype n = codePointLength(s, i);
        const char32_t c = codePointAt(s, i);
        const QString unit = s.mid(i, n);
        // QChar::isSpace also counts line breaks, so "a\nb" gives "A\nB".
        if (QChar::isSpace(c)) {
            out += unit;
            atWordStart = true;
        } else {
            out += atWordStart ? unit.toUpper() : unit.toLower();
            atWordStart = false;
        }
        i += n;
    }
    return out;
}

} // namespace vantry::text
