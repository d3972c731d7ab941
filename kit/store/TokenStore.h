#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace vantry {

/// API tokens by account id. Awaitable, so a secret store waiting for its unlock prompt never blocks the UI.
class TokenStore
{
public:
    virtual ~TokenStore() = default;

    /// The stored token, or none when there is none. Throws when the store cannot tell (a locked or missing
    /// keyring): that is no missing token.
    virtual QCoro::Task<std::optional<QString>> token(QString accountID) = 0;
    /// Stores the token for the account; none removes it. May throw (KeychainError).
    virtual QCoro::Task<void> setToken(std::optional<QString> token, QString accountID) = 0;
};

} // namespace vantry
