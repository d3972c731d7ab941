/*
 * Builds the two PloiAPIError cases that carry extra data and turns every case into the message
 * shown to the user. Each factory sets only the field its case uses. errorDescription reads that
 * field and falls back to a fixed message where Ploi sent no text. Equality compares all four
 * fields.
 */
#include "kit/ploi/PloiAPIError.h"

#include <cmath>

namespace vantry {

PloiAPIError PloiAPIError::makeRateLimited(std::optional<double> retryAfter)
{
    PloiAPIError error(rateLimited);
    error.m_retryAfter = retryAfter;
    return error;
}

PloiAPIError PloiAPIError::makeServer(int statusCode)
{
    PloiAPIError error(server);
    error.m_statusCode = statusCode;
    return error;
}

QString PloiAPIError::errorDescription() const
{
    switch (m_case) {
    case unauthorized: return QStringLiteral("Ploi rejected the API token. Check it in Settings.");
    case forbidden: return m_text.value_or(QStringLiteral("The API token is missing a required scope."));
    case rejected: return m_text.value_or(QStringLiteral("Ploi rejected the request."));
    case rateLimited:
        // Only finite delays within range are ever stored (the client drops the others), so the cut is safe.
        if (!m_retryAfter || !std::isfinite(*m_retryAfter) || std::fabs(*m_retryAfter) >= 9.2e18)
            return QStringLiteral("Ploi rate limit reached.");
        // The delay is cut toward zero to whole seconds, so 1.9 shows as "Retrying in 1s."
        return QStringLiteral("Ploi rate limit reached. Retrying in %1s.")
            .arg(static_cast<qint64>(std::trunc(*m_retryAfter)));
    case maintenance: return QStringLiteral("Ploi is in maintenance. Try again later.");
    case server: return QStringLiteral("Ploi returned an error (%1).").arg(m_statusCode);
    case transport: return m_text.value_or(QString());
    case invalidResponse: return QStringLiteral("Ploi sent a response Vantry could not read.");
    }
    // This is reached only when m_case holds a value outside the enum, and it gives an empty
    // message.
    return {};
}

bool PloiAPIError::operator==(const PloiAPIError &other) const
{
    return m_case == other.m_case && m_text == other.m_text && m_retryAfter == other.m_retryAfter
        && m_statusCode == other.m_statusCode;
}

} // namespace vantry
