/*
 * Pins down LogExcerpt::extract, which picks a few cleaned lines of a log to show and reports the
 * span of raw text they came from, and LogExcerpt::printable, which makes control characters
 * visible. The data tables fix several rules: which lines count as failures, how far back a
 * failure is looked for, how lines are split and trimmed, and how offsets are counted. When a
 * failure line lies within the last twenty non-blank lines, the excerpt starts at the oldest such
 * line and takes up to three non-blank lines. Otherwise it takes the last three. A log with
 * nothing but white space gives no excerpt at all.
 */
#include "kit/ploi/LogExcerpt.h"

#include <QTest>

using namespace vantry;

namespace {

// Builds "step from" through "step to", one per line with no trailing line feed, to pad logs past
// or up to the look-back window.
QString numberedLines(int from, int to)
{
    QStringList lines;
    for (int i = from; i <= to; ++i)
        lines << u"step %1"_qs.arg(i);
    return lines.join(u'\n');
}

} // namespace

class LogExcerptTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void blankLogsHaveNoExcerpt_data()
    {
        QTest::addColumn<QString>("log");
        QTest::newRow("empty") << QString();
        QTest::newRow("line feeds, spaces, tabs") << u"\n \n\t\t\n\n  "_qs;
        // Unicode white space counts as blank too: no-break, ideographic, line separator and NEL.
        QTest::newRow("other white space") << u"\u00A0\n\u3000\u2028\n\r\n\u0085"_qs;
    }

    void blankLogsHaveNoExcerpt()
    {
        QFETCH(QString, log);
        QCOMPARE(LogExcerpt::extract(log), std::nullopt);
    }

    // Which lines are taken, and the stretch of the raw log they cover.
    void excerpt_data()
    {
        QTest::addColumn<QString>("log");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("begin");
        QTest::addColumn<QString>("covered");

        QTest::newRow("one line") << u"hello"_qs << QStringList{u"hello"_qs} << 0 << u"hello"_qs;
        // Blank lines are skipped and each shown line is trimmed. The range starts at the first
        // non-space character, offset 3 after the leading line feed and two spaces, and it ends
        // after the last line's trailing spaces.
        QTest::newRow("two lines, no failure")
            << u"\n  one\ntwo  \n"_qs << QStringList{u"one"_qs, u"two"_qs} << 3 << u"one\ntwo  "_qs;
        QTest::newRow("no failure: last three")
            << u"a\nb\nc\nd\ne"_qs << QStringList{u"c"_qs, u"d"_qs, u"e"_qs} << 4 << u"c\nd\ne"_qs;
        QTest::newRow("failure is the last line")
            << u"a\nb\nc\nError: boom"_qs << QStringList{u"Error: boom"_qs} << 6 << u"Error: boom"_qs;
        // A failure one line before the end yields only two lines, since nothing follows the
        // second.
        QTest::newRow("failure is the last but one")
            << u"a\nb\nfatal: x\ny\n"_qs << QStringList{u"fatal: x"_qs, u"y"_qs} << 4 << u"fatal: x\ny"_qs;
        QTest::newRow("oldest failure in the window wins")
            << u"ok\nnpm ERR! code 1\nx\ny\nz\nError: build failed"_qs
            << QStringList{u"npm ERR! code 1"_qs, u"x"_qs, u"y"_qs} << 3 << u"npm ERR! code 1\nx\ny"_qs;
        // Blank lines between the chosen lines lie inside the covered range but are left out of
        // lines. The begin offset of 6 skips "ok", its line feed and three spaces.
        QTest::newRow("blank lines inside the range")
            << u"ok\n   Error: x  \n\n \t\nnext\nlast\n\n"_qs << QStringList{u"Error: x"_qs, u"next"_qs, u"last"_qs}
            << 6 << u"Error: x  \n\n \t\nnext\nlast"_qs;
        // Git change statistics mention "errors" but are not failures. Begin 62 is the length of
        // those two lines: 27 characters plus a line feed, then 33 plus a line feed.
        QTest::newRow("change statistics are passed over")
            << u" app/errors.php | 12 ++++--\n app/logo.png | Bin 0 -> 12 bytes\nfailed here\nz"_qs
            << QStringList{u"failed here"_qs, u"z"_qs} << 62 << u"failed here\nz"_qs;
        // Only a line feed not preceded by a carriage return ends a line. Here the whole text is
        // one line, so no excerpt shorter than it exists, and its CR LF pairs, the trailing one
        // included, are kept.
        QTest::newRow("CR LF does not end a line")
            << u"one\r\nError two  \r\nthree\r\n"_qs << QStringList{u"one\r\nError two  \r\nthree\r\n"_qs} << 0
            << u"one\r\nError two  \r\nthree\r\n"_qs;
        QTest::newRow("a bare line feed after CR LF does")
            << u"a\r\n\nb"_qs << QStringList{u"a\r\n"_qs, u"b"_qs} << 0 << u"a\r\n\nb"_qs;
        // Positions count UTF-16 code units: the rocket and the explosion are two each.
        QTest::newRow("non-ASCII text") << u"🚀 déploiement\n  💥 fatal: échec\nfin"_qs
                                        << QStringList{u"💥 fatal: échec"_qs, u"fin"_qs} << 17
                                        << u"💥 fatal: échec\nfin"_qs;
        // A lone surrogate becomes U+FFFD in the shown line, while the range still covers the raw
        // text.
        QTest::newRow("lone surrogate")
            << u"x\n"_qs + QChar(0xD800) + u"error\nz"_qs << QStringList{u"\uFFFDerror"_qs, u"z"_qs} << 2
            << QString(QChar(0xD800)) + u"error\nz"_qs;

        // The look-back counts non-blank lines. Both logs below have 22 raw lines, but the failure
        // here is 21 non-blank lines from the end and is missed, while the next one's is exactly
        // 20 and is found.
        const QString early = u"error early\n\n"_qs + numberedLines(1, 20);
        QTest::newRow("failure 21 lines before the end is outside the window")
            << early << QStringList{u"step 18"_qs, u"step 19"_qs, u"step 20"_qs}
            << int(early.indexOf(u"step 18"_qs)) << u"step 18\nstep 19\nstep 20"_qs;
        const QString edge = u"error at the edge\n\n\n"_qs + numberedLines(1, 19);
        QTest::newRow("failure 20 lines before the end is inside")
            << edge << QStringList{u"error at the edge"_qs, u"step 1"_qs, u"step 2"_qs} << 0
            << u"error at the edge\n\n\nstep 1\nstep 2"_qs;
    }

    void excerpt()
    {
        QFETCH(QString, log);
        QFETCH(QStringList, lines);
        QFETCH(int, begin);
        QFETCH(QString, covered);
        const auto excerpt = LogExcerpt::extract(log);
        QVERIFY(excerpt);
        QCOMPARE(excerpt->lines, lines);
        QCOMPARE(excerpt->range.begin, begin);
        QCOMPARE(log.mid(excerpt->range.begin, excerpt->range.end - excerpt->range.begin), covered);
    }

    // A single line followed by three plain ones: a failure line starts the excerpt, anything else leaves the last three.
    void failureLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("qualifies");
        QTest::newRow("FATAL") << u"FATAL: disk full"_qs << true;
        QTest::newRow("Error") << u"Error: x"_qs << true;
        QTest::newRow("npm err!") << u"npm err! code E404"_qs << true;
        QTest::newRow("denied") << u"Permission denied (publickey)"_qs << true;
        QTest::newRow("can't") << u"can't open file"_qs << true;
        QTest::newRow("no such file") << u"No such file or directory"_qs << true;
        QTest::newRow("NullPointerException") << u"at NullPointerException"_qs << true;
        QTest::newRow("RuntimeException:") << u"RuntimeException: boom"_qs << true;
        QTest::newRow("Exceptions") << u"Exceptions were logged"_qs << false;
        QTest::newRow("code 0") << u"Script exited with code 0"_qs << false;
        // Exit codes other than 0 count as failures.
        QTest::newRow("code 1") << u"Script exited with code 1"_qs << true;
        QTest::newRow("code 10") << u"exited with code 10"_qs << true;
        QTest::newRow("code 127") << u"exited with code 127"_qs << true;
        QTest::newRow("inside a word") << u"terrors ahead"_qs << false;
        // A word must stand alone: a letter, accented or not, an underscore or connector
        // punctuation next to it joins it into a longer word.
        QTest::newRow("underscore joins words") << u"see errors_log"_qs << false;
        QTest::newRow("accented letter joins words") << u"erroré"_qs << false;
        QTest::newRow("accented neighbours") << u"résumé: error à"_qs << true;
        QTest::newRow("connector punctuation joins words") << u"\u203Ferror"_qs << false;
        // A combining mark or format character after the word also joins it, but a zero-width
        // format character before it is skipped when checking the preceding character.
        QTest::newRow("no boundary before a combining mark") << u"fatal\u0301"_qs << false;
        QTest::newRow("no boundary before a format character") << u"build error\u00AD"_qs << false;
        QTest::newRow("format character skipped looking back") << u"x \u200Bfailed"_qs << true;
        // The ligature is folded to its letters before matching, so the line reads as "no such
        // file".
        QTest::newRow("ligature folds") << u"no such \uFB01le"_qs << true;
        QTest::newRow("statistics") << u" app/errors.php         | 12 ++++--"_qs << false;
        QTest::newRow("statistics, binary") << u" public/error.png | Bin 0 -> 12 bytes"_qs << false;
        QTest::newRow("create mode") << u" create mode 100644 app/errors.php"_qs << false;
        QTest::newRow("delete mode") << u" delete mode 100644 failed.txt"_qs << false;
        // Noise patterns match case-sensitively: a capital Create is an ordinary line, and its
        // failed-looking file name counts.
        QTest::newRow("Create mode is no noise") << u" Create mode 100644 app/errors.php"_qs << true;
        QTest::newRow("bar without a count") << u"error | see above"_qs << true;
        QTest::newRow("dot leader") << u"Compiling assets ........ FAILED"_qs << true;
    }

    void failureLine()
    {
        QFETCH(QString, line);
        QFETCH(bool, qualifies);
        // Three plain lines follow the candidate. A qualifying line starts the excerpt, so begin
        // falls inside it; otherwise the excerpt is x, y, z and begins after it.
        const auto excerpt = LogExcerpt::extract(line + u"\nx\ny\nz"_qs);
        QVERIFY(excerpt);
        const QStringList lastThree{u"x"_qs, u"y"_qs, u"z"_qs};
        QCOMPARE(excerpt->lines != lastThree, qualifies);
        QCOMPARE(excerpt->range.begin < line.size(), qualifies);
    }

    void cleaning_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("cleaned");
        // Runs of four or more dots, with any spaces around them, become one ellipsis with a
        // single space on each side. Three dots are left alone.
        QTest::newRow("dot leader") << u"Compiling assets........FAILED"_qs << u"Compiling assets \u2026 FAILED"_qs;
        QTest::newRow("spaced dot leader") << u"Compiling assets  ........ FAILED"_qs
                                           << u"Compiling assets \u2026 FAILED"_qs;
        QTest::newRow("three dots stay") << u"Restarting FPM... done"_qs << u"Restarting FPM... done"_qs;
        QTest::newRow("several leaders") << u"a....b.....c"_qs << u"a \u2026 b \u2026 c"_qs;
        QTest::newRow("trailing leader") << u"Compiling ........"_qs << u"Compiling \u2026"_qs;
        // Leading spaces and tabs are trimmed from the shown line, and so is other white space at
        // either end.
        QTest::newRow("indented") << u"  \t config ...... 18.42ms DONE"_qs << u"config \u2026 18.42ms DONE"_qs;
        QTest::newRow("wide and no-break spaces") << u"\u3000wide\u00A0"_qs << u"wide"_qs;
        QTest::newRow("carriage return kept") << u"50%\r100% "_qs << u"50%\r100%"_qs;
    }

    void cleaning()
    {
        QFETCH(QString, line);
        QFETCH(QString, cleaned);
        const auto excerpt = LogExcerpt::extract(line);
        QVERIFY(excerpt);
        QCOMPARE(excerpt->lines, QStringList{cleaned});
        // The range still ends at the end of the raw line, past any trailing white space that
        // cleaning removed: 10 for the carriage-return row.
        QCOMPARE(excerpt->range.end, line.size());
    }

    void printable_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain text and tabs stay")
            << u"npm ERR!\tmissing \u00E9 \U0001F680"_qs << u"npm ERR!\tmissing \u00E9 \U0001F680"_qs;
        // C0 controls map to their Control Pictures symbols (U+2400 plus the code) and DEL maps to
        // U+2421. Tab is the one control that stays.
        QTest::newRow("C0 controls and DEL")
            << u"\u0000a\u001B[0m\r\nb\u007F"_qs << u"\u2400a\u241B[0m\u240D\u240Ab\u2421"_qs;
        // C1 controls have no picture symbol and become U+FFFD. The no-break space just above that
        // range is kept.
        QTest::newRow("C1 controls") << u"Error: a\u009Cb\u0085c\u0080d\u009Fe\u00A0"_qs
                                     << u"Error: a\uFFFDb\uFFFDc\uFFFDd\uFFFDe\u00A0"_qs;
    }
    void printable()
    {
        QFETCH(QString, line);
        QFETCH(QString, shown);
        QCOMPARE(LogExcerpt::printable(line), shown);
    }
};

QTEST_APPLESS_MAIN(LogExcerptTest)
#include "LogExcerptTest.moc"
