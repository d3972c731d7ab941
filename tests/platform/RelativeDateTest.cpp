/*
 * Tests RelativeDate::format, which describes a date in English relative to a given now. It uses
 * the largest unit that has fully elapsed, truncates rather than rounds, and gives empty text when
 * either value is invalid.
 */
#include "platform/RelativeDate.h"

#include <QTest>

using namespace vantry;

class RelativeDateTest : public QObject
{
    Q_OBJECT

private slots:
    void format_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("expected");

        // Must match now in format(), since every row is built from it.
        const QDateTime now(QDate(2026, 3, 18), QTime(14, 30, 0));
        QTest::newRow("same instant") << now << u"now"_qs;
        QTest::newRow("seconds ago") << now.addSecs(-45) << u"45 seconds ago"_qs;
        QTest::newRow("one second ahead") << now.addSecs(1) << u"in 1 second"_qs;
        // 119 seconds is 1 minute 59 seconds, truncated to 1 minute.
        QTest::newRow("truncated to minutes") << now.addSecs(-119) << u"1 minute ago"_qs;
        QTest::newRow("minutes ahead") << now.addSecs(3 * 60) << u"in 3 minutes"_qs;
        QTest::newRow("hours ago") << now.addSecs(-5 * 3600 - 20) << u"5 hours ago"_qs;
        QTest::newRow("in an hour") << now.addSecs(3600) << u"in 1 hour"_qs;
        QTest::newRow("yesterday") << now.addDays(-1) << u"yesterday"_qs;
        // One day and a minute ahead is still "tomorrow".
        QTest::newRow("tomorrow") << now.addDays(1).addSecs(60) << u"tomorrow"_qs;
        QTest::newRow("days ago") << now.addDays(-3) << u"3 days ago"_qs;
        QTest::newRow("last week") << now.addDays(-8) << u"last week"_qs;
        // 15 days ahead is 2 full weeks; the extra day is dropped.
        QTest::newRow("weeks ahead") << now.addDays(15) << u"in 2 weeks"_qs;
        // A month and two days back gives "last month".
        QTest::newRow("last month") << now.addMonths(-1).addDays(-2) << u"last month"_qs;
        QTest::newRow("months ago") << now.addMonths(-4) << u"4 months ago"_qs;
        QTest::newRow("next year") << now.addYears(1) << u"next year"_qs;
        // Only 18 days back, across a month end, so the result is 2 weeks rather than "last
        // month".
        QTest::newRow("month end") << QDateTime(QDate(2026, 2, 28), QTime(14, 30)) << u"2 weeks ago"_qs;
        QTest::newRow("years ago") << now.addYears(-3).addMonths(-2) << u"3 years ago"_qs;
        // 23 hours across midnight is still hours, not "yesterday": the largest unit that fully elapsed counts.
        QTest::newRow("under a day") << now.addSecs(-23 * 3600) << u"23 hours ago"_qs;
    }

    void format()
    {
        QFETCH(QDateTime, date);
        QFETCH(QString, expected);
        const QDateTime now(QDate(2026, 3, 18), QTime(14, 30, 0));
        QCOMPARE(RelativeDate::format(date, now), expected);
    }

    void invalidDateGivesNoText()
    {
        const QDateTime now(QDate(2026, 3, 18), QTime(14, 30, 0));
        QCOMPARE(RelativeDate::format(QDateTime(), now), QString());
        QCOMPARE(RelativeDate::format(now, QDateTime()), QString());
    }

    void utcAndLocalAgree()
    {
        const QDateTime now(QDate(2026, 3, 18), QTime(14, 30, 0));
        // The same instant expressed in UTC must give the same text as local time.
        QCOMPARE(RelativeDate::format(now.addSecs(-600).toUTC(), now), u"10 minutes ago"_qs);
    }
};

QTEST_APPLESS_MAIN(RelativeDateTest)
#include "RelativeDateTest.moc"
