/*
 * Declares the error type for Ploi requests. It holds a case tag plus the optional Ploi text,
 * retry delay and HTTP status that some cases carry. Because the only constructor other than
 * copying is private, new instances come only from the make factories. userMessage, the Error
 * override, forwards to errorDescription.
 */
#pragma once

#include "kit/Error.h"

#include <QString>

#include <optional>

namespace vantry {

/// Every way a Ploi request can fail, each with its user-facing message.
class PloiAPIError : public Error
{
public:
    enum Case { unauthorized, forbidden, rejected, rateLimited, maintenance, server, transport, invalidResponse };

    static PloiAPIError makeUnauthorized() { return PloiAPIError(unauthorized); }
    static PloiAPIError makeForbidden(std::optional<QString> message) { return PloiAPIError(forbidden, std::move(message)); }
    static PloiAPIError makeRejected(std::optional<QString> message) { return PloiAPIError(rejected, std::move(message)); }
    static PloiAPIError makeRateLimited(std::optional<double> retryAfter);
    static PloiAPIError makeMaintenance() { return PloiAPIError(maintenance); }
    static PloiAPIError makeServer(int statusCode);
    static PloiAPIError makeTransport(const QString &description) { return PloiAPIError(transport, description); }
    static PloiAPIError makeInvalidResponse() { return PloiAPIError(invalidResponse); }

    Case kind() const { return m_case; }
    /// Ploi's message (forbidden, rejected) or the transfer's description (transport).
    const std::optional<QString> &text() const { return m_text; }
    /// Seconds to wait (rateLimited).
    std::optional<double> retryAfter() const { return m_retryAfter; }
    /// The HTTP status (server).
    int statusCode() const { return m_statusCode; }

    QString errorDescription() const;
    QString userMessage() const override { return errorDescription(); }

    bool operator==(const PloiAPIError &other) const;

private:
    // This leaves m_retryAfter empty and m_statusCode at zero. The factories that need those
    // fields set them after construction.
    explicit PloiAPIError(Case c, std::optional<QString> text = std::nullopt) : m_case(c), m_text(std::move(text)) {}

    Case m_case;
    std::optional<QString> m_text;
    std::optional<double> m_retryAfter;
    // This stays zero unless the error was made by makeServer, so errors of the other cases
    // compare equal on this field.
    int m_statusCode = 0;
};

} // namespace vantry
