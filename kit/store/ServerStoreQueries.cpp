#include "kit/store/ServerStore.h"
#include "kit/ploi/TextRules.h"

#include <QHash>

namespace vantry {

namespace {

bool isASCII(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// Case- and diacritic-insensitive form: compatibility decomposition without the combining marks, case-folded.
QString looseForm(const QString &text)
{
    if (isASCII(text))
        return text.toLower();
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString stripped;
    stripped.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        char32_t c = decomposed.at(i).unicode();
        qsizetype length = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < decomposed.size() && decomposed.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(decomposed.at(i), decomposed.at(i + 1));
            length = 2;
        }
        if (QChar::category(c) != QChar::Mark_NonSpacing)
            stripped.append(QStringView(decomposed).mid(i, length));
        i += length - 1;
    }
    return stripped.toCaseFolded();
}

// `needle` is already in its loose form.
bool containsLoosely(const QString &haystack, const QString &needle)
{
    // The common case, an ASCII name or domain, is compared without building a folded copy.
    if (isASCII(haystack))
        return isASCII(needle) && QStringView(haystack).contains(needle, Qt::CaseInsensitive);
    return looseForm(haystack).contains(needle);
}

} // namespace

QList<ServerStore::ServerGroup> ServerStore::groups(const QString &search,
                                                    const std::optional<QString> &accountID) const
{
    const QString query = text::trimmedBlanks(search);
    const QString looseQuery = looseForm(query);
    // Account names only count as a match once there is more than one account to tell apart.
    const bool matchAccountNames = activeAccounts().size() >= 2;

    QList<ServerGroup> result;
    for (const Server &server : m_servers) {
        const std::optional<PloiAccount> owner = accountOfServer(server.id);
        if (!owner)
            continue;
        if (accountID && *accountID != owner->id)
            continue;
        const QList<Site> sites = m_sites.value(server.id);

        const bool wholeServer = query.isEmpty() || containsLoosely(server.name, looseQuery)
            || (server.ipAddress && server.ipAddress->contains(query))
            || (matchAccountNames && containsLoosely(owner->name, looseQuery));
        if (wholeServer) {
            result.append(ServerGroup{server, sites, *owner});
            continue;
        }

        QList<Site> matching;
        for (const Site &site : sites) {
            if (containsLoosely(site.domain, looseQuery))
                matching.append(site);
        }
        if (!matching.isEmpty())
            result.append(ServerGroup{server, matching, *owner});
    }
    return result;
}

QList<ServerStore::Favorite> ServerStore::favorites(const QString &search,
                                                    const std::optional<QString> &accountID) const
{
    if (m_favoriteSiteIDs.isEmpty())
        return {};
    const QList<ServerGroup> shown = groups(search, accountID);

    // The first shown (site, server) pair of every site id.
    QHash<qint64, Favorite> firstShown;
    for (const ServerGroup &group : shown) {
        for (const Site &site : group.sites) {
            if (!firstShown.contains(site.id))
                firstShown.insert(site.id, Favorite{site, group.server});
        }
    }

    QList<Favorite> result;
    for (const qint64 id : m_favoriteSiteIDs) {
        const auto found = firstShown.constFind(id);
        if (found != firstShown.constEnd())
            result.append(found.value());
    }
    return result;
}

bool ServerStore::isFavorite(const Site &site) const
{
    return m_favoriteSiteIDs.contains(site.id);
}

void ServerStore::toggleFavorite(const Site &site)
{
    QList<qint64> ids = m_favoriteSiteIDs;
    const qsizetype at = ids.indexOf(site.id);
    if (at >= 0)
        ids.removeAt(at);
    else
        ids.append(site.id);
    setFavoriteSiteIDs(std::move(ids));
}

std::optional<QDateTime> ServerStore::unreachableSince(const Server &server) const
{
    if (server.status.kind() != ServerStatus::unreachable)
        return std::nullopt;
    const auto owner = m_serverAccounts.constFind(server.id);
    if (owner == m_serverAccounts.constEnd())
        return std::nullopt;
    const auto watch = m_serverWatches.constFind(owner.value());
    if (watch == m_serverWatches.constEnd() || !watch->hasOutage(server.id))
        return std::nullopt;
    return watch->since(server.id);
}

std::optional<Health> ServerStore::health() const
{
    if (m_servers.isEmpty())
        return std::nullopt;
    Health level = Health::healthy;
    for (const Server &server : m_servers)
        level = worst(level, server.status.health());
    for (const QList<Site> &sites : m_sites) {
        for (const Site &site : sites)
            level = worst(level, site.status.health());
    }
    return level;
}

} // namespace vantry
