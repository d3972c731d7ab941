#pragma once

#include "kit/Error.h"

#include <QString>

namespace vantry {

/// A failure of the secret store: the store's error code and, when it gave one, its own description.
class KeychainError : public Error
{
public:
    /// `code` is the secret store's error code (QKeychain::Error); `message` its description, may be empty.
    KeychainError(int code, QString message);

    /// The error the store reports when the secret store does not answer within the time limit.
    static KeychainError timedOut();
    /// The error for an item that exists but lies in a locked keyring.
    static KeychainError locked();

    int status() const { return m_status; }
    const QString &message() const { return m_message; }
    /// "Keyring error: " followed by the message, or by "status " and the code when there is no message.
    QString errorDescription() const;
    QString userMessage() const override { return errorDescription(); }

private:
    int m_status;
    QString m_message;
};

} // namespace vantry
