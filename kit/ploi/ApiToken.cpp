/*
 * Checks a token for C0 control characters and DEL, and builds the transport error reported when
 * one is found.
 */
#include "kit/ploi/ApiToken.h"

#include <algorithm>

namespace vantry {

bool ApiToken::isSendable(QStringView token)
{
    return std::none_of(token.begin(), token.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

PloiAPIError ApiToken::unsendableError()
{
    return PloiAPIError::makeTransport(
        QStringLiteral("The API token contains a line break or another control character. Paste the token again."));
}

} // namespace vantry
