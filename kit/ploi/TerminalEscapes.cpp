#include "kit/ploi/TerminalEscapes.h"

namespace vantry {

namespace {

constexpr char16_t escape = 0x1B;

bool isParameter(char16_t c)
{
    return (c >= u'0' && c <= u'9') || c == u';' || c == u'?';
}

bool isIntermediate(char16_t c)
{
    return c >= u' ' && c <= u'/';
}

bool isFinal(char16_t c)
{
    return c >= u'@' && c <= u'~';
}

} // namespace

QString removeTerminalEscapes(const QString &log)
{
    // One pass instead of a regular expression. The three character classes are disjoint, so the greedy scan
    // below finds exactly the matches a backtracking matcher would.
    const char16_t *const text = reinterpret_cast<const char16_t *>(log.constData());
    const qsizetype size = log.size();
    qsizetype i = 0;
    while (i < size && text[i] != escape)
        ++i;
    if (i == size)
        return log;

    QString result;
    result.reserve(size);
    qsizetype copied = 0;
    while (i < size) {
        if (text[i] != escape || i + 1 >= size || text[i + 1] != u'[') {
            ++i;
            continue;
        }
        qsizetype end = i + 2;
        while (end < size && isParameter(text[end]))
            ++end;
        while (end < size && isIntermediate(text[end]))
            ++end;
        if (end < size && isFinal(text[end])) {
            result.append(QStringView(text + copied, i - copied));
            copied = end + 1;
            i = end + 1;
        } else {
            // No sequence starts here; none can start before `end` either, as only ESC begins one.
            i = end;
        }
    }
    result.append(QStringView(text + copied, size - copied));
    return result;
}

} // namespace vantry
