/*
 * Checks removeTerminalEscapes against a single regular expression for the same grammar, first on
 * chosen log lines and then on random short strings. The function must drop complete CSI
 * sequences, control strings and escape sequences, in both their ESC and one-character C1 forms.
 * Anything unfinished or broken must stay untouched. Every fixed row goes through both the
 * function and the pattern, so the expected outputs check the pattern as well.
 */
#include "kit/ploi/TerminalEscapes.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

using namespace vantry;

namespace {

// The grammar written as one pattern: a control sequence; a control string with printable text and its
// terminator; an escape sequence whose final byte is no string or sequence introducer (those are incomplete).
QString byRegex(QString text)
{
    // Static so the pattern is compiled once across all fifty thousand random rounds. The
    // alternatives are tried left to right at each position, and a control string's text excludes
    // C0, DEL and C1 characters, so a line feed or a new ESC inside a title breaks it.
    static const QRegularExpression sequence(QStringLiteral(
        "(?:\\x{1B}\\[|\\x{9B})[0-?]*[ -/]*[@-~]"
        "|(?:\\x{1B}[\\]PX^_]|[\\x{90}\\x{98}\\x{9D}\\x{9E}\\x{9F}])[^\\x{00}-\\x{1F}\\x{7F}-\\x{9F}]*"
        "(?:\\x{07}|\\x{1B}\\\\|\\x{9C})"
        "|\\x{1B}(?:[ -/]+[0-~]|[0-OQ-WYZ\\\\`-~])"));
    // QString::remove deletes matches scanning forward without overlap, so a broken sequence is
    // left alone and the search carries on to the next one.
    return text.remove(sequence);
}

} // namespace

class TerminalEscapesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void removesCompleteSequencesOnly_data()
    {
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("expected");

        QTest::newRow("colours") << u"\x1b[1;32mdone\x1b[0m"_qs << u"done"_qs;
        QTest::newRow("plain text") << u"line 1\nline 2\t\r"_qs << u"line 1\nline 2\t\r"_qs;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("SGR with colons") << u"\x1b[38:5:196mred\x1b[m"_qs << u"red"_qs;
        QTest::newRow("private parameters") << u"\x1b[>4;2mkeys\x1b[<u"_qs << u"keys"_qs;
        QTest::newRow("private mode and intermediates") << u"\x1b[?25l\x1b[2 qx"_qs << u"x"_qs;
        QTest::newRow("final character range ends") << u"\x1b[@\x1b[~"_qs << QString();
        QTest::newRow("one-character CSI") << u"\u009b1;31mred\u009b0m"_qs << u"red"_qs;
        QTest::newRow("window title ended by BEL") << u"\x1b]0;deploy: site\aok"_qs << u"ok"_qs;
        QTest::newRow("hyperlink ended by ESC backslash")
            << u"\x1b]8;;https://example.com/caf\u00e9\x1b\\link\x1b]8;;\x1b\\"_qs << u"link"_qs;
        QTest::newRow("OSC ended by ST") << u"\u009d2;title\u009cok"_qs << u"ok"_qs;
        QTest::newRow("DCS and APC strings") << u"a\x1bP1$r0m\x1b\\b\x1b_app\x1b\\c"_qs << u"abc"_qs;
        QTest::newRow("tput sgr0") << u"\x1b(B\x1b[mplain"_qs << u"plain"_qs;
        QTest::newRow("save, restore, keypad modes") << u"\x1b" "7a\x1b" "8b\x1b=c\x1b>"_qs << u"abc"_qs;
        QTest::newRow("escape with intermediates") << u"\x1b#8\x1b%Gx"_qs << u"x"_qs;
        // A lone ESC followed by a line feed matches no alternative and is kept.
        QTest::newRow("lone escape stays") << u"a\x1b\nb"_qs << u"a\x1b\nb"_qs;
        QTest::newRow("escape at the end stays") << u"a\x1b"_qs << u"a\x1b"_qs;
        QTest::newRow("unfinished sequence at the end stays") << u"a\x1b[1;3"_qs << u"a\x1b[1;3"_qs;
        QTest::newRow("bare introducer at the end stays") << u"a\x1b["_qs << u"a\x1b["_qs;
        QTest::newRow("unterminated title at the end stays") << u"a\x1b]0;title"_qs << u"a\x1b]0;title"_qs;
        QTest::newRow("title broken by a line feed stays, the log after it too")
            << u"\x1b]0;title\nline\a2"_qs << u"\x1b]0;title\nline\a2"_qs;
        QTest::newRow("title broken by the next sequence, which is removed")
            << u"\x1b]0;t\x1b[31mred"_qs << u"\x1b]0;tred"_qs;
        QTest::newRow("other C1 controls stay") << u"a\u0085b\u009cc"_qs << u"a\u0085b\u009cc"_qs;
        // DEL lies outside the final range @ to ~, so the sequence never completes.
        QTest::newRow("DEL is no final character") << u"\x1b[1\x7fz"_qs << u"\x1b[1\x7fz"_qs;
        QTest::newRow("broken sequence, next one removed") << u"\x1b[1\n\x1b[0mok"_qs << u"\x1b[1\nok"_qs;
        QTest::newRow("escape inside a broken sequence starts the next")
            << u"\x1b[12\x1b[31mred"_qs << u"\x1b[12red"_qs;
        // ESC [ followed by ESC matches nothing, so scanning resumes and only the second, complete
        // sequence is removed.
        QTest::newRow("no overlap") << u"\x1b[\x1b[mx"_qs << u"\x1b[x"_qs;
        QTest::newRow("non-ASCII kept") << u"caf\u00e9 \x1b[1m\U0001F680\x1b[0m"_qs << u"caf\u00e9 \U0001F680"_qs;
    }

    void removesCompleteSequencesOnly()
    {
        QFETCH(QString, log);
        QFETCH(QString, expected);
        QCOMPARE(removeTerminalEscapes(log), expected);
        QCOMPARE(byRegex(log), expected); // the table itself agrees with the pattern
    }

    void agreesWithThePatternOnRandomText()
    {
        // Short texts over the characters that matter find the corner cases a table misses.
        const QString alphabet = u"\x1b\x1b\x1b[[]P_(0;:?9 /!@m~\\\x7f\nA\x07\u009b\u009c\u009d\u0085\u00e9"_qs;
        // ESC appears three times in the alphabet so sequences start often, and the fixed seed
        // makes any failure repeat on every run.
        QRandomGenerator random(20261216);
        for (int round = 0; round < 50000; ++round) {
            QString text;
            // Lengths run from 0 to 13, since bounded excludes its upper limit.
            const int length = random.bounded(14);
            for (int i = 0; i < length; ++i)
                text.append(alphabet.at(random.bounded(alphabet.size())));
            // A mismatching text is reported percent-encoded so its control characters stay
            // readable in the test log.
            if (removeTerminalEscapes(text) != byRegex(text))
                QFAIL(qPrintable(u"differs for "_qs + QString::fromLatin1(text.toUtf8().toPercentEncoding())));
        }
    }
};

QTEST_APPLESS_MAIN(TerminalEscapesTest)
#include "TerminalEscapesTest.moc"
