// The real `vantry` binary without a tray under a window manager of the test's own, which does what the common ones
// do not: it claims to answer the request for a window's frame and never does, or it tells a frame taller than any
// room kept for one only as it maps the window.

#include "TraylessStart.h"

#include <QStandardPaths>
#include <QTest>

using namespace vantry::test;

namespace {

QString movesText(const TraylessStart &run)
{
    QStringList texts;
    for (const Placement &placement : run.watch.placements)
        texts << placement.text();
    QStringList rects;
    for (const QRect &rect : run.watch.topLevel)
        rects << describe(rect);
    return texts.join(u", then "_qs) + u"; mapped at "_qs + rects.join(u", then at "_qs);
}

} // namespace

class WindowUnderStubManagerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(u"Xvfb"_qs).isEmpty())
            QSKIP("Xvfb is not installed");
    }

    void opensWhenTheFrameIsNeverTold_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // Only the frame is waited for; and the frame and the listing.
        QTest::newRow("first start") << QStringList();
        QTest::newRow("demo") << QStringList { u"-VantryDemo"_qs, u"YES"_qs };
    }

    // The wait for an answer that never comes runs out, and the window opens once, where it stays.
    void opensWhenTheFrameIsNeverTold()
    {
        QFETCH(QStringList, arguments);
        X11Desktop desktop;
        const QString fault = desktop.start(QStringLiteral(VANTRY_STUB_WINDOW_MANAGER), {});
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        const TraylessStart run = startTrayless(desktop, arguments);
        QVERIFY2(!run.watch.placements.isEmpty(),
            qPrintable(u"no window appeared; "_qs + QString::fromLocal8Bit(run.log.right(2000))));
        QVERIFY2(run.frameNotToldInTime(), run.log.constData());
        QVERIFY2(run.watch.placements.size() == 1 && run.watch.topLevel.size() == 1, qPrintable(movesText(run)));
        QVERIFY2(desktop.workArea().contains(run.watch.placements.constFirst().client),
            qPrintable(run.watch.placements.constFirst().text()));
    }

    // A frame taller than the room kept for it, told only as the window is mapped, takes the margins first: the
    // window keeps its height, as the whole of it still fits in the work area.
    void keepsItsHeightUnderATallFrameThatFits()
    {
        X11Desktop desktop;
        const QString fault
            = desktop.start(QStringLiteral(VANTRY_STUB_WINDOW_MANAGER), {}, { QStringLiteral("--tall-frame") });
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        const TraylessStart run = startTrayless(desktop, { u"-VantryDemo"_qs, u"YES"_qs });
        QVERIFY2(!run.watch.placements.isEmpty(),
            qPrintable(u"no window appeared; "_qs + QString::fromLocal8Bit(run.log.right(2000))));
        // The frame and the window together take all but a pixel of the work area's height.
        const Placement first = run.watch.placements.constFirst();
        QCOMPARE(first.frame.height(), desktop.workArea().height() - 1);
        QVERIFY2(run.watch.placements.size() == 1 && run.watch.topLevel.size() == 1, qPrintable(movesText(run)));
    }
};

QTEST_GUILESS_MAIN(WindowUnderStubManagerTest)

#include "WindowUnderStubManagerTest.moc"
