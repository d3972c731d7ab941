/*
 * Checks that ClockTime::format shows only hours and minutes, in the locale's own clock style, and
 * that it converts to local time before formatting.
 */
#include "platform/ClockTime.h"

#include <QTest>

using namespace vantry;

class ClockTimeTest : public QObject
{
    Q_OBJECT

private slots:
    void format_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("expected");
        // The C locale's short time format is "HH:mm:ss".
        QTest::newRow("C") << QLocale::c() << u"14:05"_qs;
        QTest::newRow("12-hour clock") << QLocale(QLocale::English, QLocale::UnitedStates) << u"2:05 PM"_qs;
        QTest::newRow("24-hour clock") << QLocale(QLocale::German, QLocale::Germany) << u"14:05"_qs;
        QTest::newRow("dot separator") << QLocale(QLocale::Finnish, QLocale::Finland) << u"14.05"_qs;
        QTest::newRow("day period first") << QLocale(QLocale::Korean, QLocale::SouthKorea) << u"\uC624\uD6C4 2:05"_qs;
    }

    void format()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, expected);
        // The 9 seconds in the input must never show, even in the C locale, whose short format has
        // seconds.
        QCOMPARE(ClockTime::format(QDateTime(QDate(2026, 12, 16), QTime(14, 5, 9), Qt::LocalTime), locale), expected);
    }

    void formatsInLocalTime()
    {
        const QDateTime utc(QDate(2026, 12, 16), QTime(14, 5, 9), Qt::UTC);
        // Compared with the value's own local conversion, so the test holds in whatever time zone
        // it runs.
        QCOMPARE(ClockTime::format(utc, QLocale::c()), utc.toLocalTime().toString(u"HH:mm"_qs));
    }
};

// Formatting needs no application object.
QTEST_APPLESS_MAIN(ClockTimeTest)
#include "ClockTimeTest.moc"
