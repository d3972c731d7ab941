#include "platform/ClockTime.h"

#include <QRegularExpression>

namespace vantry {

QString ClockTime::format(const QDateTime &time, const QLocale &locale)
{
    return locale.toString(time.toLocalTime().time(), hourMinuteFormat(locale));
}

QString ClockTime::hourMinuteFormat(const QLocale &locale)
{
    // The seconds field with the separator before it, and a fraction after it: "HH:mm:ss" and "h.mm.ss,zzz AP"
    // lose ":ss" and ".ss,zzz". No locale's short format quotes an "s", so quoted text needs no care here.
    static const QRegularExpression seconds(u"[^A-Za-z']*s+(?:[^A-Za-z']*z+)?"_qs);
    return locale.timeFormat(QLocale::ShortFormat).remove(seconds).trimmed();
}

} // namespace vantry
