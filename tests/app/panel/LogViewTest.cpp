/*
 * Checks the log view against raw log text: the document it builds, the single highlighted stretch
 * for a failed log, where it scrolls to, and its mapping from text offsets to document positions.
 * Each widget test hosts the view in a 560 × 400 window, shows it, and waits until the view
 * reports its highlight revealed or all parts loaded before reading anything. Long logs go in over
 * several event-loop turns, so those waits use the QTRY macros. documentPosition is a static call
 * and is tested on its own.
 */
#include "app/panel/LogView.h"
#include "kit/ploi/DemoData.h"

#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace vantry;

namespace {

// How the document shows a stretch of the text: one separator per line break, a CR LF pair included.
QString asShown(QString text)
{
    // The pair must be replaced first. Replacing lone CRs first would turn "a\r\nb" into "a\n\nb",
    // two breaks where the view shows one.
    return text.replace(u"\r\n"_qs, u"\n"_qs).replace(u'\r', u'\n');
}

// Joins count copies of line with LF, filling %1 with 0, 1, … and adding no trailing LF. For
// example, "x%1" with 3 gives "x0\nx1\nx2".
QString repeated(const QString &line, int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << line.arg(i);
    return lines.join(u'\n');
}

} // namespace

class LogViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void failedLogs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("highlighted"); // as the document shows it
        QTest::addColumn<bool>("atEnd");

        // Two hundred lines ahead of each excerpt push it past the first screenful of a
        // 400-pixel-high view.
        const QString preamble = repeated(u"step %1 ok"_qs, 200);
        QTest::newRow("excerpt in the last screenful")
            << preamble + u"\nnpm ERR! missing script: build\nnpm ERR! see log"_qs
            << u"npm ERR! missing script: build\nnpm ERR! see log"_qs << true;
        // The highlight runs from the fatal line to the end: 401 line feeds plus two lines, taller
        // than the view. Showing its start keeps the bar below its maximum, hence atEnd is false.
        QTest::newRow("excerpt far above the end")
            << preamble + u"\nfatal: could not read from remote\n"_qs + QString(400, u'\n') + u"retrying\ngave up"_qs
            << u"fatal: could not read from remote"_qs + QString(401, u'\n') + u"retrying\ngave up"_qs << false;
        // Each repeated line ends in CR LF and is then joined with another LF. The excerpt
        // therefore sits after many more text positions than document positions, and a mapping
        // error would shift the highlight.
        QTest::newRow("CR LF line ends before the excerpt")
            << repeated(u"remote: counting %1\r\n"_qs, 40) + u"\nbuilt\nError: disk full\ncleanup"_qs
            << u"Error: disk full\ncleanup"_qs << true;
        // Empty text gives no highlight. The bar's value and maximum are both zero, which counts
        // as at the end.
        QTest::newRow("empty log") << QString() << QString() << true;
    }
    void failedLogs()
    {
        QFETCH(QString, text);
        QFETCH(QString, highlighted);
        QFETCH(bool, atEnd);

        QWidget host;
        host.resize(560, 400);
        auto *layout = new QVBoxLayout(&host);
        auto *view = new LogView(text, true, &host);
        layout->addWidget(view);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // revealed() turns true once the view has placed its highlight and scroll position;
        // reading earlier would race it.
        QTRY_VERIFY(view->revealed());

        QCOMPARE(view->toPlainText(), asShown(text));
        if (highlighted.isEmpty()) {
            QVERIFY(view->extraSelections().isEmpty());
        } else {
            QCOMPARE(view->extraSelections().size(), 1);
            const QTextCursor selection = view->extraSelections().first().cursor;
            // selectedText joins blocks with U+2029, so that is turned back into LF before
            // comparing with the plain text.
            QCOMPARE(selection.selectedText().replace(QChar::ParagraphSeparator, u'\n'), highlighted);
            QTextCursor start(view->document());
            start.setPosition(selection.selectionStart());
            // The first character of the highlight must lie inside the viewport, whether or not
            // the view ended at the bottom.
            QVERIFY(view->viewport()->rect().contains(view->cursorRect(start).center()));
        }
        QScrollBar *bar = view->verticalScrollBar();
        QCOMPARE(bar->value() == bar->maximum(), atEnd);
    }

    void logsOpenAtTheirTopUnlessFailed()
    {
        const QString &log = DemoData::longLog();
        QWidget host;
        host.resize(560, 400);
        auto *layout = new QVBoxLayout(&host);
        auto *view = new LogView(log, false, &host);
        layout->addWidget(view);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // The parts go in one event-loop turn after another, which a loaded machine spreads out.
        QTRY_VERIFY_WITH_TIMEOUT(view->isComplete(), 20000);

        // Each LF starts a new block, so blocks number one more than line feeds.
        QCOMPARE(view->document()->blockCount(), log.count(u'\n') + 1);
        QVERIFY(view->extraSelections().isEmpty());
        QVERIFY(!view->revealed());
        QVERIFY(view->verticalScrollBar()->maximum() > 0);
        QCOMPARE(view->verticalScrollBar()->value(), 0);
    }

    // Long logs go in part by part; the highlight and the place shown must survive the parts added around them.
    void longLogsGoInByParts_data()
    {
        QTest::addColumn<bool>("failed");
        QTest::newRow("failed: parts added above") << true;
        QTest::newRow("deployed: parts added below") << false;
    }
    void longLogsGoInByParts()
    {
        QFETCH(bool, failed);
        // Three parts' worth of lines means at least two parts are added after the first.
        const int lines = 3 * LogView::partLines;
        // Carriage returns early on: the parts added last hold fewer document positions than text positions.
        const QString text = repeated(u"fetch %1\r"_qs, 100) + u"\n"_qs + repeated(u"step %1 ok"_qs, lines)
                             + u"\nnpm ERR! code ELIFECYCLE\ndone"_qs;

        QWidget host;
        host.resize(560, 400);
        auto *layout = new QVBoxLayout(&host);
        auto *view = new LogView(text, failed, &host);
        // Right after construction the view holds only part of the text; the event loop adds the
        // rest.
        QVERIFY(!view->isComplete());
        layout->addWidget(view);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QTRY_VERIFY_WITH_TIMEOUT(view->isComplete(), 20000);

        QCOMPARE(view->toPlainText(), asShown(text));
        QScrollBar *bar = view->verticalScrollBar();
        // A deployed log must still be at its top after every part went in; nothing more applies
        // to it.
        if (!failed) {
            QCOMPARE(bar->value(), 0);
            return;
        }
        const QTextCursor selection = view->extraSelections().first().cursor;
        QCOMPARE(selection.selectedText().replace(QChar::ParagraphSeparator, u'\n'), u"npm ERR! code ELIFECYCLE\ndone"_qs);
        // The highlight covers the last two lines, so the view ends at its maximum even with parts
        // added above it.
        QCOMPARE(bar->value(), bar->maximum());
        QTextCursor start(view->document());
        start.setPosition(selection.selectionStart());
        QVERIFY(view->viewport()->rect().contains(view->cursorRect(start).center()));
    }

    void documentPosition_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("expected");
        QTest::newRow("plain") << u"ab\ncd"_qs << 4 << 4;
        // In "a\r\nb\r\ncd", offset 7 is the 'd'. Both CR LF pairs before it become one separator
        // each, so 7 − 2 = 5.
        QTest::newRow("after CR LF pairs") << u"a\r\nb\r\ncd"_qs << 7 << 5;
        // In "a\rb\r\nc" the lone CR stays one separator and only the pair loses a position.
        // Offset 6, the end, maps to 5.
        QTest::newRow("lone CR counts once") << u"a\rb\r\nc"_qs << 6 << 5;
        // "a\r\nb" shows as "a\nb", three positions long, so any offset past the end maps to 3.
        QTest::newRow("past the end") << u"a\r\nb"_qs << 99 << 3;
    }
    void documentPosition()
    {
        QFETCH(QString, text);
        QFETCH(int, offset);
        QFETCH(int, expected);
        QCOMPARE(LogView::documentPosition(text, offset), expected);
    }
};

QTEST_MAIN(LogViewTest)
#include "LogViewTest.moc"
