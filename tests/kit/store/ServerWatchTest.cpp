/*
 * Tests ServerWatch, which turns a series of timed server listings into reachability changes. Each
 * update takes one listing and its time, and returns changes only for servers whose reported
 * reachability flips. hasOutage, since and known expose an outage in progress and the servers
 * being tracked. The table rows follow one server through statuses two minutes apart, next to a
 * server that is always active. The other tests check the order of changes, the server copy each
 * change carries, and that an empty listing forgets everything.
 */
#include "kit/store/ServerWatch.h"

#include <QTest>

using namespace vantry;

namespace {

// Fixed in UTC, so the table's HH:mm strings do not depend on the local time zone.
const QDateTime start(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);

Server server(qint64 id, const QString &status, const QString &name = QString())
{
    Server s;
    s.id = id;
    s.name = name.isEmpty() ? u"web-%1"_qs.arg(id) : name;
    // The status is parsed from free text, so a row can pass unknown text such as "Sleeping".
    s.status = ServerStatus::parse(status);
    return s;
}

QString clock(const std::optional<QDateTime> &time)
{
    return time ? time->toString(u"HH:mm"_qs) : u"none"_qs;
}

QString describe(const ServerReachabilityChange &change)
{
    // Down changes show only their start; up changes add downtime in seconds. A down change that
    // carries a downtime yields a string no row expects, so it fails the comparison.
    QString text = (change.isReachable ? u"up"_qs : u"down"_qs) + u" since="_qs + clock(change.unreachableSince);
    if (change.isReachable)
        text += u" downtime="_qs + (change.downtime ? QString::number(*change.downtime) : u"none"_qs);
    else if (change.downtime)
        text += u" downtime on a down change"_qs;
    return text;
}

} // namespace

class ServerWatchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One server listed every two minutes from 10:00; "-" leaves it out of that listing.
    void oneServer_data()
    {
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QStringList>("changes"); // per listing, "" for none
        QTest::addColumn<QString>("outageAfter"); // "no outage" or the outage's since

        // With no reachable listing first, the outage has no start: it is reported at the second
        // unreachable listing, and ends with no downtime.
        QTest::newRow("unreachable on the first listing")
            << QStringList{u"unreachable"_qs, u"unreachable"_qs, u"active"_qs}
            << QStringList{QString(), u"down since=none"_qs, u"up since=none downtime=none"_qs} << u"no outage"_qs;
        // Down from 10:02 and reported at 10:04, the second unreachable listing; up at 10:06 with
        // downtime 240 s, that is 10:06 minus 10:02.
        QTest::newRow("timed outage")
            << QStringList{u"active"_qs, u"unreachable"_qs, u"unreachable"_qs, u"active"_qs}
            << QStringList{QString(), QString(), u"down since=10:02"_qs, u"up since=10:02 downtime=240"_qs}
            << u"no outage"_qs;
        // A lone unreachable listing is never reported, but the last one leaves an outage counting
        // from 10:04.
        QTest::newRow("single unreachable listings are blips")
            << QStringList{u"unreachable"_qs, u"active"_qs, u"unreachable"_qs}
            << QStringList{QString(), QString(), QString()} << u"10:04"_qs;
        // Rebooting listings neither end the outage nor report it up; the later up at 10:10 gives
        // 480 s, that is 10:10 minus 10:02.
        QTest::newRow("rebooting neither ends nor counts a reported outage")
            << QStringList{u"active"_qs, u"unreachable"_qs, u"unreachable"_qs, u"rebooting"_qs, u"rebooting"_qs,
                           u"active"_qs}
            << QStringList{QString(), QString(), u"down since=10:02"_qs, QString(), QString(),
                           u"up since=10:02 downtime=480"_qs}
            << u"no outage"_qs;
        // Unknown text is neither reachable nor rebooting, so the reported outage stays open from
        // 10:02.
        QTest::newRow("unknown status text keeps a reported outage")
            << QStringList{u"active"_qs, u"unreachable"_qs, u"unreachable"_qs, u"Sleeping"_qs}
            << QStringList{QString(), QString(), u"down since=10:02"_qs, QString()} << u"10:02"_qs;
        // Rebooting before a second unreachable listing resets the count: a new outage starts at
        // 10:06 and is reported at 10:08.
        QTest::newRow("rebooting drops an unreported outage")
            << QStringList{u"active"_qs, u"unreachable"_qs, u"rebooting"_qs, u"unreachable"_qs, u"unreachable"_qs}
            << QStringList{QString(), QString(), QString(), QString(), u"down since=10:06"_qs} << u"10:06"_qs;
        // Leaving the listing at 10:06 forgets the server; back unreachable, it counts as new, so
        // its down change has no start and its up change no downtime.
        QTest::newRow("gone from the listing, then back unreachable")
            << QStringList{u"active"_qs, u"unreachable"_qs, u"unreachable"_qs, u"-"_qs, u"unreachable"_qs,
                           u"unreachable"_qs, u"active"_qs}
            << QStringList{QString(), QString(), u"down since=10:02"_qs, QString(), QString(), u"down since=none"_qs,
                           u"up since=none downtime=none"_qs}
            << u"no outage"_qs;
        QTest::newRow("three unreachable listings report once")
            << QStringList{u"active"_qs, u"unreachable"_qs, u"unreachable"_qs, u"unreachable"_qs}
            << QStringList{QString(), QString(), u"down since=10:02"_qs, QString()} << u"10:02"_qs;
        // After the up change at 10:06, the unreachable listing at 10:08 starts a new outage that
        // has not been reported yet.
        QTest::newRow("reported outage ends, a new one starts counting")
            << QStringList{u"active"_qs, u"unreachable"_qs, u"unreachable"_qs, u"active"_qs, u"unreachable"_qs}
            << QStringList{QString(), QString(), u"down since=10:02"_qs, u"up since=10:02 downtime=240"_qs, QString()}
            << u"10:08"_qs;
    }

    void oneServer()
    {
        QFETCH(QStringList, statuses);
        QFETCH(QStringList, changes);
        QFETCH(QString, outageAfter);
        QCOMPARE(statuses.size(), changes.size());

        ServerWatch watch;
        for (qsizetype i = 0; i < statuses.size(); ++i) {
            // Server 7 stays active throughout as a control. Server 1 is prepended, so
            // listing.first() is server 1 whenever it is listed.
            QList<Server> listing{server(7, u"active"_qs, u"other"_qs)};
            if (statuses[i] != u"-")
                listing.prepend(server(1, statuses[i]));
            // Listing i is taken at start plus 2i minutes.
            const QList<ServerReachabilityChange> result = watch.update(listing, start.addSecs(120 * i));
            QStringList described;
            for (const ServerReachabilityChange &change : result) {
                // A change carries the server as this listing shows it.
                QCOMPARE(change.server, listing.first());
                described << describe(change);
            }
            QCOMPARE(described.join(u" | "_qs), changes[i]);
        }
        QCOMPARE(watch.hasOutage(1) ? clock(watch.since(1)) : u"no outage"_qs, outageAfter);
        QVERIFY(!watch.hasOutage(7));
    }

    // Changes come in listing order, each with the server as that listing showed it.
    void changesFollowTheListing()
    {
        ServerWatch watch;
        watch.update({server(1, u"active"_qs), server(2, u"active"_qs), server(3, u"active"_qs)}, start);
        // At 60 s servers 3 and 1 go down unreported; at 90 s both are reported, in the third
        // listing's order: renamed 1 first, then 3.
        watch.update({server(3, u"unreachable"_qs), server(1, u"unreachable"_qs), server(2, u"active"_qs)},
                     start.addSecs(60));
        const Server renamed = server(1, u"unreachable"_qs, u"renamed"_qs);
        const QList<ServerReachabilityChange> down =
            watch.update({server(2, u"active"_qs), renamed, server(3, u"unreachable"_qs)}, start.addSecs(90));

        const QList<ServerReachabilityChange> expected{
            {renamed, false, start.addSecs(60), std::nullopt},
            {server(3, u"unreachable"_qs), false, start.addSecs(60), std::nullopt},
        };
        QCOMPARE(down, expected);
        QCOMPARE(watch.since(3), std::optional<QDateTime>(start.addSecs(60)));

        const QList<ServerReachabilityChange> up =
            watch.update({server(1, u"active"_qs), server(3, u"active"_qs)}, start.addMSecs(150500));
        QCOMPARE(up.size(), 2);
        QCOMPARE(up[0].downtime, std::optional<double>(90.5));
        QCOMPARE(up[1].server.id, 3);
    }

    void emptyListingForgetsEverything()
    {
        ServerWatch watch;
        watch.update({server(1, u"active"_qs), server(2, u"unreachable"_qs)}, start);
        watch.update({server(1, u"unreachable"_qs), server(2, u"unreachable"_qs)}, start.addSecs(60));
        QVERIFY(watch.hasOutage(1) && watch.hasOutage(2));

        // An empty listing reports no changes, even for servers with outages under way, and drops
        // every server.
        QVERIFY(watch.update({}, start.addSecs(120)).isEmpty());
        QVERIFY(!watch.hasOutage(1) && !watch.hasOutage(2));
        QVERIFY(watch.known().isEmpty());

        // Both servers are new to the watch again: no start time for their next outage.
        watch.update({server(1, u"unreachable"_qs)}, start.addSecs(180));
        QCOMPARE(watch.since(1), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(ServerWatchTest)
#include "ServerWatchTest.moc"
