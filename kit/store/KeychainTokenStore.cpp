#include "kit/store/KeychainTokenStore.h"

namespace vantry {

KeychainTokenStore::KeychainTokenStore(Keychain keychain) : m_keychain(std::move(keychain)) {}

QString KeychainTokenStore::itemAccount(const QString &accountID)
{
    return QStringLiteral("ploi-api-token.") + accountID;
}

QCoro::Task<std::optional<QString>> KeychainTokenStore::token(QString accountID)
{
    Q_UNUSED(accountID);
    co_return std::nullopt;
}

QCoro::Task<void> KeychainTokenStore::setToken(std::optional<QString> token, QString accountID)
{
    Q_UNUSED(token);
    Q_UNUSED(accountID);
    co_return;
}

} // namespace vantry
