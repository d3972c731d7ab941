#include "kit/ploi/TerminalEscapes.h"

namespace vantry {

namespace {

constexpr char16_t escape = 0x1B;
constexpr char16_t bell = 0x07;
constexpr char16_t stringTerminator = 0x9C;
constexpr char16_t controlSequenceIntroducer = 0x9B;

bool isParameter(char16_t c)
{
    return c >= 0x30 && c <= 0x3F;
}

bool isIntermediate(char16_t c)
{
    return c >= 0x20 && c <= 0x2F;
}

bool isFinal(char16_t c)
{
    return c >= 0x40 && c <= 0x7E;
}

bool isEscapeFinal(char16_t c)
{
    return c >= 0x30 && c <= 0x7E;
}

// OSC, DCS, SOS, PM and APC: ESC followed by these, or their C1 characters.
bool isStringIntroducerAfterEscape(char16_t c)
{
    return c == u']' || c == u'P' || c == u'X' || c == u'^' || c == u'_';
}

bool isStringIntroducer(char16_t c)
{
    return c == 0x9D || c == 0x90 || c == 0x98 || c == 0x9E || c == 0x9F;
}

bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Where a sequence starting at `start` ends (one past its last character), or, when none is complete there, the
// negative of the position where scanning goes on. Nothing between `start` and that position can begin a
// sequence: each part scanned consists of characters that are neither ESC nor C1 controls.
qsizetype sequenceEnd(const char16_t *text, qsizetype size, qsizetype start)
{
    qsizetype i = start + 1;
    bool controlString = isStringIntroducer(text[start]);
    bool controlSequence = text[start] == controlSequenceIntroducer;
    if (text[start] == escape && i < size) {
        controlString = isStringIntroducerAfterEscape(text[i]);
        controlSequence = text[i] == u'[';
        if (controlString || controlSequence)
            ++i;
    }

    if (controlSequence) {
        while (i < size && isParameter(text[i]))
            ++i;
        while (i < size && isIntermediate(text[i]))
            ++i;
        return i < size && isFinal(text[i]) ? i + 1 : -i;
    }
    if (controlString) {
        // The text of a string is printable; any other control (a line feed, say) means it was never terminated,
        // so the log is not swallowed up to some later terminator.
        while (i < size && !isControl(text[i]))
            ++i;
        if (i < size && (text[i] == bell || text[i] == stringTerminator))
            return i + 1;
        if (i + 1 < size && text[i] == escape && text[i + 1] == u'\\')
            return i + 2;
        return -i;
    }
    if (text[start] != escape)
        return -i; // another C1 control: a single character, not a sequence
    while (i < size && isIntermediate(text[i]))
        ++i;
    return i < size && isEscapeFinal(text[i]) ? i + 1 : -i;
}

bool mayStartSequence(char16_t c)
{
    return c == escape || c == controlSequenceIntroducer || isStringIntroducer(c);
}

} // namespace

QString removeTerminalEscapes(const QString &log)
{
    // One linear pass instead of a regular expression: every character is looked at by the outer loop or by one
    // sequence scan, never twice by either.
    const char16_t *const text = reinterpret_cast<const char16_t *>(log.constData());
    const qsizetype size = log.size();
    qsizetype i = 0;
    while (i < size && !mayStartSequence(text[i]))
        ++i;
    if (i == size)
        return log;

    QString result;
    result.reserve(size);
    qsizetype copied = 0;
    while (i < size) {
        if (!mayStartSequence(text[i])) {
            ++i;
            continue;
        }
        const qsizetype end = sequenceEnd(text, size, i);
        if (end > 0) {
            result.append(QStringView(text + copied, i - copied));
            copied = end;
            i = end;
        } else {
            i = -end;
        }
    }
    result.append(QStringView(text + copied, size - copied));
    return result;
}

} // namespace vantry
