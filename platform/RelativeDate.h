#pragma once

#include <QDateTime>
#include <QString>

namespace vantry {

/// Dates relative to now, in words: "now", "yesterday", "last week", "2 minutes ago", "in 3 hours". The largest
/// calendar unit that differs is named, its count truncated; a difference of exactly one day, week, month or year
/// uses the named form. Pure: the reference time is passed in.
class RelativeDate
{
public:
    static QString format(const QDateTime &date, const QDateTime &now);
};

} // namespace vantry
