#include "kit/ploi/DateParsing.h"

#include <QRegularExpression>

namespace vantry {

namespace {

// Qt's own ISO parser also takes fractions and zone-less (local) times; these two patterns take only what Ploi sends,
// and the whole text: "$" would also match before a final line feed.
const QRegularExpression &isoPattern()
{
    static const QRegularExpression re(QStringLiteral(
        R"(\A(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:(Z)|([+-])(\d{2}):?(\d{2}))\z)"));
    return re;
}

const QRegularExpression &plainPattern()
{
    static const QRegularExpression re(QStringLiteral(R"(\A(\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2}):(\d{2})\z)"));
    return re;
}

std::optional<QDateTime> build(const QRegularExpressionMatch &m, int offsetSeconds)
{
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}

} // namespace

std::optional<QDateTime> parseDate(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    if (const auto m = isoPattern().match(*text); m.hasMatch()) {
        int offset = 0;
        if (!m.hasCaptured(7)) {
            const int hours = m.captured(9).toInt();
            const int minutes = m.captured(10).toInt();
            if (hours > 23 || minutes > 59)
                return std::nullopt;
            offset = (hours * 3600 + minutes * 60) * (m.captured(8) == u"-" ? -1 : 1);
        }
        if (auto result = build(m, offset))
            return result;
    }
    if (const auto m = plainPattern().match(*text); m.hasMatch())
        return build(m, 0);
    return std::nullopt;
}

} // namespace vantry
