#include "kit/store/ServerStore.h"

namespace vantry {

QList<ServerStore::ServerGroup> ServerStore::groups(const QString &search,
                                                    const std::optional<QString> &accountID) const
{
    Q_UNUSED(search);
    Q_UNUSED(accountID);
    return {};
}

QList<ServerStore::Favorite> ServerStore::favorites(const QString &search,
                                                    const std::optional<QString> &accountID) const
{
    Q_UNUSED(search);
    Q_UNUSED(accountID);
    return {};
}

bool ServerStore::isFavorite(const Site &site) const
{
    Q_UNUSED(site);
    return false;
}

void ServerStore::toggleFavorite(const Site &site)
{
    Q_UNUSED(site);
}

std::optional<QDateTime> ServerStore::unreachableSince(const Server &server) const
{
    Q_UNUSED(server);
    return std::nullopt;
}

std::optional<Health> ServerStore::health() const
{
    return std::nullopt;
}

} // namespace vantry
