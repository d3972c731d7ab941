/*
 * Measures the gap between two instants by walking a cursor forward in local time: whole years,
 * then months, then days, with the days split into weeks and the rest into hours, minutes and
 * seconds. Ordering the pair first keeps every count non-negative. The first nonzero unit is
 * named, using its word form when the count is exactly one.
 */
#include "platform/RelativeDate.h"

#include <array>

namespace vantry {

namespace {

// A row of the unit table; hours, minutes and seconds have no named form.
struct Unit
{
    const char16_t *singular;
    const char16_t *plural;
    const char16_t *previous; // the named form for exactly one unit back, or null
    const char16_t *next;
};

QString counted(qint64 count, const Unit &unit, bool past)
{
    const QString noun = QString::fromUtf16(count == 1 ? unit.singular : unit.plural);
    const QString amount = QString::number(count) + u' ' + noun;
    // For example 2 hours in the past gives "2 hours ago", and in the future "in 2 hours".
    return past ? amount + u" ago"_qs : u"in "_qs + amount;
}

} // namespace

QString RelativeDate::format(const QDateTime &date, const QDateTime &now)
{
    // An invalid date or reference time gives an empty string.
    if (!date.isValid() || !now.isValid())
        return QString();
    // Calendar arithmetic in local time, as a person reads "yesterday".
    const bool past = date < now;
    const QDateTime from = (past ? date : now).toLocalTime();
    const QDateTime to = (past ? now : date).toLocalTime();

    qint64 years = to.date().year() - from.date().year();
    // A year difference overshoots when the month and day are not yet reached: from Dec 31 to Jan
    // 1 of the next year it drops from 1 to 0.
    if (from.addYears(int(years)) > to)
        --years;
    QDateTime cursor = from.addYears(int(years));
    qint64 months = (to.date().year() - cursor.date().year()) * 12 + to.date().month() - cursor.date().month();
    // Months are corrected the same way, so the cursor never passes `to`.
    if (cursor.addMonths(int(months)) > to)
        --months;
    cursor = cursor.addMonths(int(months));
    qint64 days = cursor.daysTo(to);
    if (cursor.addDays(days) > to)
        --days;
    cursor = cursor.addDays(days);
    // For example 10 days give 1 week and 3 days, which formats as "last week" or "next week".
    const qint64 weeks = days / 7;
    days %= 7;
    qint64 seconds = cursor.secsTo(to);
    const qint64 hours = seconds / 3600;
    seconds %= 3600;
    const qint64 minutes = seconds / 60;
    seconds %= 60;

    static const std::array<Unit, 7> units = {{
        {u"year", u"years", u"last year", u"next year"},
        {u"month", u"months", u"last month", u"next month"},
        {u"week", u"weeks", u"last week", u"next week"},
        {u"day", u"days", u"yesterday", u"tomorrow"},
        {u"hour", u"hours", nullptr, nullptr},
        {u"minute", u"minutes", nullptr, nullptr},
        {u"second", u"seconds", nullptr, nullptr},
    }};
    const std::array<qint64, 7> counts = {years, months, weeks, days, hours, minutes, seconds};
    for (size_t i = 0; i < units.size(); ++i) {
        if (counts[i] == 0)
            continue;
        const Unit &unit = units[i];
        // Exactly one unit with a named form gives that form, such as "yesterday".
        if (counts[i] == 1 && unit.previous)
            return QString::fromUtf16(past ? unit.previous : unit.next);
        return counted(counts[i], unit, past);
    }
    // Every count is zero when the gap is under a second.
    return u"now"_qs;
}

} // namespace vantry
