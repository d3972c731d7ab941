#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace vantry {

/// Times of day as hour and minute in the user's locale ("14:05", "2:05 PM"), never with seconds: also not in the
/// C locale, whose short time format carries them.
class ClockTime
{
public:
    /// The time in local time.
    static QString format(const QDateTime &time, const QLocale &locale = QLocale());
    /// The locale's short time format without its seconds (and anything finer).
    static QString hourMinuteFormat(const QLocale &locale);
};

} // namespace vantry
