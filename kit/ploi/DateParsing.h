#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace vantry {

/// Reads Ploi's two date forms: ISO 8601 with a zone ("2024-05-01T12:30:00Z", "…+02:00") and
/// "2024-05-01 12:30:00", which carries no zone and is taken as UTC. Anything else is none.
std::optional<QDateTime> parseDate(const std::optional<QString> &text);

} // namespace vantry
