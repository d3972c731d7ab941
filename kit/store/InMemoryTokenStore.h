#pragma once

#include "kit/store/TokenStore.h"

#include <QHash>
#include <QMutex>

namespace vantry {

/// Tokens held in memory (demo mode); safe to call from any thread.
class InMemoryTokenStore : public TokenStore
{
public:
    explicit InMemoryTokenStore(QHash<QString, QString> values = {});

    QCoro::Task<std::optional<QString>> token(QString accountID) override;
    /// Stores the token as given, an empty one too; none removes the entry. Never throws.
    QCoro::Task<void> setToken(std::optional<QString> token, QString accountID) override;

private:
    mutable QMutex m_lock;
    QHash<QString, QString> m_values;
};

} // namespace vantry
