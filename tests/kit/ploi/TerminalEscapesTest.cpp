#include "kit/ploi/TerminalEscapes.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

using namespace vantry;

namespace {

QString byRegex(QString text)
{
    static const QRegularExpression sequence(QStringLiteral("\\x{1B}\\[[0-9;?]*[ -\\/]*[@-~]"));
    return text.remove(sequence);
}

} // namespace

class TerminalEscapesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void removesControlSequencesOnly_data()
    {
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("expected");

        QTest::newRow("colours") << u"\x1b[1;32mdone\x1b[0m"_qs << u"done"_qs;
        QTest::newRow("plain text") << u"line 1\nline 2\t\r"_qs << u"line 1\nline 2\t\r"_qs;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("title sequence stays") << u"\x1b]0;title\a"_qs << u"\x1b]0;title\a"_qs;
        QTest::newRow("lone escape stays") << u"a\x1b b"_qs << u"a\x1b b"_qs;
        QTest::newRow("escape at the end stays") << u"a\x1b"_qs << u"a\x1b"_qs;
        QTest::newRow("unfinished sequence at the end stays") << u"a\x1b[1;3"_qs << u"a\x1b[1;3"_qs;
        QTest::newRow("bare introducer at the end stays") << u"a\x1b["_qs << u"a\x1b["_qs;
        QTest::newRow("private mode and intermediates") << u"\x1b[?25l\x1b[2 qx"_qs << u"x"_qs;
        QTest::newRow("final character range ends") << u"\x1b[@\x1b[~"_qs << QString();
        QTest::newRow("DEL is no final character") << u"\x1b[1\x7fz"_qs << u"\x1b[1\x7fz"_qs;
        QTest::newRow("broken sequence, next one removed") << u"\x1b[1\n\x1b[0mok"_qs << u"\x1b[1\nok"_qs;
        QTest::newRow("escape inside a broken sequence starts the next")
            << u"\x1b[12\x1b[31mred"_qs << u"\x1b[12red"_qs;
        QTest::newRow("no overlap") << u"\x1b[\x1b[mx"_qs << u"\x1b[x"_qs;
        QTest::newRow("non-ASCII kept") << u"caf\u00e9 \x1b[1m\U0001F680\x1b[0m"_qs << u"caf\u00e9 \U0001F680"_qs;
    }

    void removesControlSequencesOnly()
    {
        QFETCH(QString, log);
        QFETCH(QString, expected);
        QCOMPARE(removeTerminalEscapes(log), expected);
        QCOMPARE(byRegex(log), expected); // the table itself agrees with the pattern
    }

    void agreesWithThePatternOnRandomText()
    {
        // Short texts over the characters that matter find the corner cases a table misses.
        const QString alphabet = u"\x1b\x1b[[0;?9 /!@m~\x7f\nA\x07]"_qs;
        QRandomGenerator random(20261216);
        for (int round = 0; round < 20000; ++round) {
            QString text;
            const int length = random.bounded(12);
            for (int i = 0; i < length; ++i)
                text.append(alphabet.at(random.bounded(alphabet.size())));
            if (removeTerminalEscapes(text) != byRegex(text))
                QFAIL(qPrintable(u"differs for "_qs + QString::fromLatin1(text.toUtf8().toPercentEncoding())));
        }
    }
};

QTEST_APPLESS_MAIN(TerminalEscapesTest)
#include "TerminalEscapesTest.moc"
