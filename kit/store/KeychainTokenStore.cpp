/*
 * Maps each account id to a secret-store item named by a fixed prefix plus the id, and reads,
 * writes or removes the token there through the held Keychain. Both coroutines copy the keychain
 * and build the item name before their first suspension.
 */
#include "kit/store/KeychainTokenStore.h"

namespace vantry {

KeychainTokenStore::KeychainTokenStore(Keychain keychain) : m_keychain(std::move(keychain)) {}

QString KeychainTokenStore::itemAccount(const QString &accountID)
{
    return QStringLiteral("ploi-api-token.") + accountID;
}

QCoro::Task<std::optional<QString>> KeychainTokenStore::token(QString accountID)
{
    // The copy lives in the coroutine frame, so the member is not used again after suspension.
    const Keychain keychain = m_keychain;
    const QString item = itemAccount(accountID);
    co_return co_await keychain.read(item);
}

QCoro::Task<void> KeychainTokenStore::setToken(std::optional<QString> token, QString accountID)
{
    const Keychain keychain = m_keychain;
    // QString::trimmed takes every Unicode space and line break (QChar::isSpace), not only ASCII ones.
    const QString value = token.value_or(QString()).trimmed();
    // A missing token, an empty one or one of only whitespace removes the item rather than storing
    // an empty secret.
    if (value.isEmpty())
        co_await keychain.remove(itemAccount(accountID));
    else
        co_await keychain.write(value, itemAccount(accountID));
}

} // namespace vantry
