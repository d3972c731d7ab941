#include "kit/ploi/LogExcerpt.h"

namespace vantry {

const QRegularExpression &LogExcerpt::failurePattern()
{
    static const QRegularExpression pattern;
    return pattern;
}

const QRegularExpression &LogExcerpt::noisePattern()
{
    static const QRegularExpression pattern;
    return pattern;
}

std::optional<LogExcerpt> LogExcerpt::extract(const QString &log)
{
    Q_UNUSED(log);
    return std::nullopt;
}

} // namespace vantry
