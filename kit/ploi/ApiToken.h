#pragma once

#include "kit/ploi/PloiAPIError.h"

#include <QStringView>

namespace vantry {

/// What an API token must be to travel as one "Authorization" header line. The store asks before it checks a
/// token added or edited in the account sheet, and the client before every request.
struct ApiToken
{
    /// False when the token holds a C0 control character (a line break, a tab) or DEL: sent as typed, a line
    /// break would add request headers of its own.
    static bool isSendable(QStringView token);

    /// The failure for a token that is not sendable.
    static PloiAPIError unsendableError();
};

} // namespace vantry
