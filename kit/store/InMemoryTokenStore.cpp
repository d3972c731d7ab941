/*
 * Keeps tokens in a mutex-guarded hash keyed by account ID; neither call suspends before it
 * completes.
 */
#include "kit/store/InMemoryTokenStore.h"

#include <QMutexLocker>

namespace vantry {

InMemoryTokenStore::InMemoryTokenStore(QHash<QString, QString> values) : m_values(std::move(values)) {}

QCoro::Task<std::optional<QString>> InMemoryTokenStore::token(QString accountID)
{
    std::optional<QString> found;
    {
        // The value is copied out under the lock, which is released before co_return.
        const QMutexLocker locker(&m_lock);
        const auto it = m_values.constFind(accountID);
        if (it != m_values.constEnd())
            found = *it;
    }
    co_return found;
}

// The parameters are taken by value, so the coroutine frame holds its own copies.
QCoro::Task<void> InMemoryTokenStore::setToken(std::optional<QString> token, QString accountID)
{
    {
        const QMutexLocker locker(&m_lock);
        if (token)
            m_values.insert(accountID, *token);
        else
            m_values.remove(accountID);
    }
    co_return;
}

} // namespace vantry
