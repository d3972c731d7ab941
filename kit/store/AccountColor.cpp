/*
 * Lists the account colours and converts each to and from its stored text; parsing runs through
 * the list, so the two conversions stay in step.
 */
#include "kit/store/AccountColor.h"

namespace vantry {

QList<AccountColor> allAccountColors()
{
    return {AccountColor::blue,  AccountColor::purple, AccountColor::pink, AccountColor::orange,
            AccountColor::green, AccountColor::teal,   AccountColor::gray};
}

QString rawValue(AccountColor color)
{
    switch (color) {
    case AccountColor::blue:
        return QStringLiteral("blue");
    case AccountColor::purple:
        return QStringLiteral("purple");
    case AccountColor::pink:
        return QStringLiteral("pink");
    case AccountColor::orange:
        return QStringLiteral("orange");
    case AccountColor::green:
        return QStringLiteral("green");
    case AccountColor::teal:
        return QStringLiteral("teal");
    case AccountColor::gray:
        return QStringLiteral("gray");
    }
    // Reached only for a value outside the enum, which is stored as blue.
    return QStringLiteral("blue");
}

std::optional<AccountColor> accountColorFromRawValue(const QString &text)
{
    // Seven exact comparisons, so "Blue" or " blue" gives none.
    for (AccountColor color : allAccountColors()) {
        if (rawValue(color) == text)
            return color;
    }
    return std::nullopt;
}

} // namespace vantry
