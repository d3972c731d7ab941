#include "kit/store/ServerStore.h"

namespace vantry {

QString ServerStore::accountDisplayName(const QString &name)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Ploi") : trimmed;
}

QCoro::Task<PloiAccount> ServerStore::addAccount(QString name, AccountColor color, QString token)
{
    Q_UNUSED(token);
    co_return PloiAccount{PloiAccount::makeID(), accountDisplayName(name), color};
}

QCoro::Task<void> ServerStore::updateAccount(QString id, QString name, AccountColor color,
                                             std::optional<QString> token)
{
    Q_UNUSED(id);
    Q_UNUSED(name);
    Q_UNUSED(color);
    Q_UNUSED(token);
    co_return;
}

QCoro::Task<void> ServerStore::removeAccount(QString id)
{
    Q_UNUSED(id);
    co_return;
}

void ServerStore::purgeAccounts(const QSet<QString> &ids)
{
    Q_UNUSED(ids);
}

void ServerStore::rebuildServers()
{
}

} // namespace vantry
