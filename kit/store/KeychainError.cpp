#include "kit/store/KeychainError.h"

namespace vantry {

KeychainError::KeychainError(int code, QString message) : m_status(code), m_message(std::move(message)) {}

KeychainError KeychainError::timedOut()
{
    // QKeychain::OtherError; the header stays free of the QtKeychain include.
    return KeychainError(7, QStringLiteral("the secret store did not answer in time."));
}

KeychainError KeychainError::locked()
{
    // QKeychain::AccessDenied, what QtKeychain reports for a locked item when the store says so itself.
    return KeychainError(4, QStringLiteral("the keyring is locked. Unlock it and Vantry tries again."));
}

QString KeychainError::errorDescription() const
{
    if (m_message.trimmed().isEmpty())
        return QStringLiteral("Keyring error: status ") + QString::number(m_status);
    return QStringLiteral("Keyring error: ") + m_message;
}

} // namespace vantry
