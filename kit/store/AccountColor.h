#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

namespace vantry {

/// The seven account colours, in the order the account sheet offers them. Stored by raw value ("blue", …).
enum class AccountColor { blue, purple, pink, orange, green, teal, gray };

/// Every colour in declaration order.
QList<AccountColor> allAccountColors();
/// The stored text of a colour: "blue", "purple", "pink", "orange", "green", "teal", "gray".
QString rawValue(AccountColor color);
/// The colour whose raw value is exactly the text; none for any other text (case matters).
std::optional<AccountColor> accountColorFromRawValue(const QString &text);

inline size_t qHash(AccountColor color, size_t seed = 0)
{
    return qHash(rawValue(color), seed);
}

} // namespace vantry
