// The real `vantry` binary without a tray, under the common X11 window managers and under none: its window appears
// once, at its final place and size, with its whole frame inside the work area, and it stays there. Where the window
// manager has told its frame before the window is mapped, that frame stands in the middle of the work area.
// Everything is asked of the X server, from a connection of the test's own: where the client window and the frame
// around it are, from the moment the client is viewable, and how the window holding it changed from its map on.

#include "TraylessStart.h"

#include <QStandardPaths>
#include <QTest>

#include <cstdlib>
#include <memory>

using namespace vantry::test;

class WindowPlacementTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(u"Xvfb"_qs).isEmpty())
            QSKIP("Xvfb is not installed");
    }

    void windowAppearsOnceWholeInItsPlace_data()
    {
        QTest::addColumn<QString>("manager");
        // Whether the window manager answers the request for a window's frame before the window is mapped.
        QTest::addColumn<bool>("tellsFrameFirst");
        QTest::newRow("openbox") << u"openbox"_qs << true;
        QTest::newRow("xfwm4") << u"xfwm4"_qs << true;
        QTest::newRow("icewm") << u"icewm"_qs << true;
        QTest::newRow("metacity") << u"metacity"_qs << true;
        QTest::newRow("fluxbox") << u"fluxbox"_qs << false;
        QTest::newRow("twm") << u"twm"_qs << false;
        QTest::newRow("none") << u"none"_qs << false;
    }

    // Three starts on each desktop: the demo with its listing, a first start without an account, and the demo at
    // 1.5 times the scale (Xft.dpi 144), each twice under a window manager that tells no frame before the map. Each must appear once, whole and in its place, and never move or resize by
    // itself.
    void windowAppearsOnceWholeInItsPlace()
    {
        QFETCH(QString, manager);
        QFETCH(bool, tellsFrameFirst);
        if (manager != u"none" && QStandardPaths::findExecutable(manager).isEmpty())
            QSKIP(qPrintable(manager + u" is not installed (scripts/setup installs it)"_qs));
        struct Start
        {
            QString name;
            QStringList arguments;
            QByteArray dpi;
        };
        QList<Start> starts {
            { u"demo"_qs, { u"-VantryDemo"_qs, u"YES"_qs }, {} },
            { u"first start"_qs, {}, {} },
            { u"demo at 1.5×"_qs, { u"-VantryDemo"_qs, u"YES"_qs }, "144" },
        };
        // Where the frame is known only once the window manager has framed the window, whether the application has
        // learnt it by its first exposure differs from start to start: a window that would move once framed moves
        // in some starts only, so each is made twice.
        if (!tellsFrameFirst && manager != u"none") {
            starts.insert(1, { u"demo again"_qs, starts.at(0).arguments, {} });
            starts.insert(3, { u"first start again"_qs, {}, {} });
            starts.append({ u"demo at 1.5× again"_qs, starts.constLast().arguments, "144" });
        }
        QStringList faults;
        int unscaledWidth = 0;
        std::unique_ptr<X11Desktop> desktop;
        QByteArray desktopDpi;
        for (const Start &start : starts) {
            // A desktop of its own for each scale: a window manager that follows a change of scale redraws its frames.
            if (!desktop || start.dpi != desktopDpi) {
                desktop.reset();
                desktop = std::make_unique<X11Desktop>();
                desktopDpi = start.dpi;
                const QString fault = desktop->start(manager, start.dpi);
                QVERIFY2(fault.isEmpty(), qPrintable(fault));
            }
            const QRect area = desktop->workArea();
            const TraylessStart run = startTrayless(*desktop, start.arguments);
            const QList<Placement> &placements = run.watch.placements;

            const QString where = manager + u", "_qs + start.name + u": "_qs;
            if (placements.isEmpty()) {
                faults << where + u"no window appeared; "_qs + QString::fromLocal8Bit(run.log.right(2000));
                continue;
            }
            const Placement first = placements.constFirst();
            // The scaled start is worth its row only where the application did scale.
            if (start.dpi.isEmpty())
                unscaledWidth = first.client.width();
            else if (first.client.width() * 4 < unscaledWidth * 5)
                faults << where + u"not scaled: "_qs + describe(first.client);
            QStringList moves;
            for (const Placement &placement : placements.mid(1))
                moves << placement.text();
            if (!moves.isEmpty())
                faults << where + u"appeared with "_qs + first.text() + u", then "_qs + moves.join(u", then "_qs);
            // A move made before the window could first be asked about shows only in the server's events.
            if (run.watch.topLevel.size() > 1) {
                QStringList rects;
                for (const QRect &rect : run.watch.topLevel)
                    rects << describe(rect);
                faults << where + u"the window holding the client was mapped at "_qs + rects.join(u", then at "_qs);
            }
            if (!area.contains(first.frame))
                faults << where + u"frame "_qs + describe(first.frame) + u" not inside the work area "_qs
                        + describe(area);
            if (tellsFrameFirst) {
                // Under load the answer may come too late; the window is then placed with room for a frame, and
                // need not stand exactly in the middle.
                if (!run.frameTold() && !run.frameNotToldInTime())
                    faults << where + u"the window manager's frame was never waited for"_qs;
                const QPoint centred(area.left() + (area.width() - first.frame.width()) / 2,
                    area.top() + (area.height() - first.frame.height()) / 2);
                const QPoint off = first.frame.topLeft() - centred;
                if (run.frameTold() && (std::abs(off.x()) > 2 || std::abs(off.y()) > 2))
                    faults << where + u"frame "_qs + describe(first.frame)
                            + u" is %1,%2 px off the middle of "_qs.arg(off.x()).arg(off.y()) + describe(area);
                if (run.frameNotToldInTime())
                    qInfo().noquote() << where + u"the frame was not told in time"_qs;
            }
            qInfo().noquote() << where + first.text();
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"\n"_qs)));
    }
};

QTEST_GUILESS_MAIN(WindowPlacementTest)

#include "WindowPlacementTest.moc"
