#pragma once

#include "kit/store/Keychain.h"
#include "kit/store/TokenStore.h"

namespace vantry {

/// API tokens as secret-store items "ploi-api-token.<account id>".
class KeychainTokenStore : public TokenStore
{
public:
    explicit KeychainTokenStore(Keychain keychain = Keychain());

    const Keychain &keychain() const { return m_keychain; }
    /// The item's account name for an account id.
    static QString itemAccount(const QString &accountID);

    /// None when there is no item (or its data is not text). Throws KeychainError when the secret store fails.
    QCoro::Task<std::optional<QString>> token(QString accountID) override;
    /// Trims whitespace and line breaks; an empty or missing token deletes the item. Throws KeychainError.
    QCoro::Task<void> setToken(std::optional<QString> token, QString accountID) override;

private:
    Keychain m_keychain;
};

} // namespace vantry
