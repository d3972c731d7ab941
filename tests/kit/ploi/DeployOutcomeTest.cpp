/*
 * Tests DeployOutcome::detect, which matches current sites to previous ones by ID and reports
 * success or failure for sites whose deploy finished between two listings. Reaching active or
 * deployFailed from another status counts, as does staying there with a later lastDeployAt. Equal,
 * earlier or missing times and non-final statuses report nothing. For a repeated previous ID only
 * the first entry counts, each current entry is judged, and results follow the current list's
 * order. The site helper encodes statuses as ints, with -1 for unknown text.
 */
#include "kit/ploi/DeployOutcome.h"

#include <QTest>

using namespace vantry;

namespace {

// Site times are this base plus the given minutes.
const QDateTime t0 = QDateTime(QDate(2026, 11, 15), QTime(9, 0), Qt::UTC);

// kind -1 stands for a status text outside the known ones; time -1 for no deploy time.
Site site(qint64 id, int kind, int minutes = -1)
{
    Site s{.id = id, .serverID = 1, .domain = u"site%1.test"_qs};
    // A negative kind becomes a status text outside the known cases.
    s.status = kind < 0 ? SiteStatus::otherText(u"pending"_qs) : SiteStatus(SiteStatus::Case(kind));
    if (minutes >= 0)
        s.lastDeployAt = t0.addSecs(minutes * 60);
    return s;
}

QString describe(const QList<DeployOutcome> &outcomes)
{
    QStringList parts;
    for (const DeployOutcome &o : outcomes)
        parts << QString::number(o.site.id) + (o.succeeded ? u'+' : u'-');
    return parts.join(u' ');
}

} // namespace

class DeployOutcomeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void transition_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("beforeTime");
        QTest::addColumn<int>("now");
        QTest::addColumn<int>("nowTime");
        QTest::addColumn<QString>("outcome"); // "+" success, "-" failure, "" none
        const int active = SiteStatus::active, deploying = SiteStatus::deploying, failed = SiteStatus::deployFailed;
        QTest::newRow("deploying to active, same time") << deploying << 5 << active << 5 << u"+"_qs;
        // The same status with a later time means another deploy ended between listings.
        QTest::newRow("active, later time") << active << 5 << active << 6 << u"+"_qs;
        QTest::newRow("active, same time") << active << 5 << active << 5 << u""_qs;
        QTest::newRow("active, earlier time") << active << 5 << active << 4 << u""_qs;
        // A time that disappears never counts as a new deploy.
        QTest::newRow("active, time lost") << active << 5 << active << -1 << u""_qs;
        QTest::newRow("active, no times") << active << -1 << active << -1 << u""_qs;
        // The previous entry had no time and the current one has one, which counts as a first
        // deploy.
        QTest::newRow("suspended to active, first time")
            << int(SiteStatus::suspended) << -1 << active << 5 << u"+"_qs;
        QTest::newRow("deploying to failed") << deploying << 5 << failed << 5 << u"-"_qs;
        QTest::newRow("active to failed") << active << 5 << failed << 5 << u"-"_qs;
        QTest::newRow("failed, same time") << failed << 5 << failed << 5 << u""_qs;
        QTest::newRow("failed, later time") << failed << 5 << failed << 6 << u"-"_qs;
        QTest::newRow("failed, time lost") << failed << 5 << failed << -1 << u""_qs;
        QTest::newRow("still deploying, later time") << active << 5 << deploying << 6 << u""_qs;
        QTest::newRow("building") << deploying << 5 << int(SiteStatus::building) << 6 << u""_qs;
        QTest::newRow("suspended") << deploying << 5 << int(SiteStatus::suspended) << 6 << u""_qs;
        QTest::newRow("unknown status text") << deploying << 5 << -1 << 6 << u""_qs;
        // An unknown earlier status still allows a success once the site turns active.
        QTest::newRow("unknown to active, later") << -1 << 5 << active << 6 << u"+"_qs;
    }

    void transition()
    {
        QFETCH(int, before);
        QFETCH(int, beforeTime);
        QFETCH(int, now);
        QFETCH(int, nowTime);
        QFETCH(QString, outcome);
        const Site current = site(7, now, nowTime);
        const auto outcomes = DeployOutcome::detect({site(7, before, beforeTime)}, {current});
        // With one site per list there is at most one outcome.
        QCOMPARE(describe(outcomes), outcome.isEmpty() ? QString() : u"7"_qs + outcome);
        for (const DeployOutcome &o : outcomes)
            QCOMPARE(o, (DeployOutcome{current, outcome == u"+"_qs, std::nullopt, std::nullopt}));
    }

    void lists_data()
    {
        QTest::addColumn<QList<Site>>("previous");
        QTest::addColumn<QList<Site>>("current");
        QTest::addColumn<QString>("outcomes");
        const int active = SiteStatus::active, deploying = SiteStatus::deploying, failed = SiteStatus::deployFailed;
        // With an empty previous list nothing is reported, even for a failed site.
        QTest::newRow("first listing") << QList<Site>{} << QList<Site>{site(1, active, 9), site(2, failed, 9)}
                                       << QString();
        // Site 2 has no previous entry and site 1 vanished, so neither yields an outcome.
        QTest::newRow("new site") << QList<Site>{site(1, deploying)} << QList<Site>{site(2, active, 9)}
                                  << QString();
        QTest::newRow("order of the current list")
            << QList<Site>{site(1, deploying), site(2, deploying), site(3, deploying)}
            << QList<Site>{site(3, failed), site(1, active), site(2, deploying)} << u"3- 1+"_qs;
        QTest::newRow("repeated previous id: first entry counts")
            << QList<Site>{site(1, deploying, 5), site(1, active, 5)} << QList<Site>{site(1, active, 5)}
            << u"1+"_qs;
        QTest::newRow("repeated previous id: later entry ignored")
            << QList<Site>{site(1, active, 5), site(1, deploying, 5)} << QList<Site>{site(1, active, 5)}
            << QString();
        QTest::newRow("repeated current id: judged each time")
            << QList<Site>{site(1, deploying, 5)} << QList<Site>{site(1, active, 5), site(1, failed, 5)}
            << u"1+ 1-"_qs;
    }

    void lists()
    {
        QFETCH(QList<Site>, previous);
        QFETCH(QList<Site>, current);
        QFETCH(QString, outcomes);
        QCOMPARE(describe(DeployOutcome::detect(previous, current)), outcomes);
    }
};

QTEST_APPLESS_MAIN(DeployOutcomeTest)
#include "DeployOutcomeTest.moc"
