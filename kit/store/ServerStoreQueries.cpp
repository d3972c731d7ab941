#include "kit/ploi/TextRules.h"
#include "kit/store/ServerStore.h"

#include <QHash>

#include <algorithm>
#include <iterator>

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

char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// The query in its loose form, ready to be looked for in many texts.
class LooseQuery
{
public:
    explicit LooseQuery(const QString &query)
        : m_text(looseForm(query))
        , m_isASCII(isASCII(m_text))
    {
    }

    bool isFoundIn(const QString &haystack) const
    {
        if (m_text.isEmpty())
            return true;
        // One pass over the text: an ASCII match is a match in the loose form too (folding leaves ASCII letters
        // as they are once lowered and only drops marks); a text with other characters is folded and searched.
        const QStringView text(haystack);
        const qsizetype length = text.size();
        const qsizetype needed = m_text.size();
        const char16_t first = m_text.front().unicode();
        bool ascii = true;
        for (qsizetype i = 0; i < length; ++i) {
            const char16_t c = text[i].unicode();
            if (c >= 0x80) {
                ascii = false;
                continue;
            }
            if (!m_isASCII || asciiLower(c) != first || i + needed > length)
                continue;
            qsizetype k = 1;
            while (k < needed && asciiLower(text[i + k].unicode()) == m_text[k].unicode())
                ++k;
            if (k == needed)
                return true;
        }
        return !ascii && looseForm(haystack).contains(m_text);
    }

private:
    QString m_text;
    bool m_isASCII;
};

} // namespace

QList<ServerStore::ServerGroup> ServerStore::groups(
    const QString &search, const std::optional<QString> &accountID) const
{
    const QString query = text::trimmedBlanks(search);
    const LooseQuery looseQuery(query);
    // Account names only count as a match once there is more than one account to tell apart.
    const bool matchAccountNames = activeAccounts().size() >= 2;

    QList<ServerGroup> result;
    result.reserve(m_servers.size());
    for (const Server &server : m_servers) {
        const std::optional<PloiAccount> owner = accountOfServer(server.id);
        if (!owner)
            continue;
        if (accountID && *accountID != owner->id)
            continue;
        const QList<Site> sites = m_sites.value(server.id);

        const bool wholeServer = query.isEmpty() || looseQuery.isFoundIn(server.name)
            || (server.ipAddress && server.ipAddress->contains(query))
            || (matchAccountNames && looseQuery.isFoundIn(owner->name));
        if (wholeServer) {
            result.append(ServerGroup { server, sites, *owner });
            continue;
        }

        const auto matches = [&looseQuery](const Site &site) { return looseQuery.isFoundIn(site.domain); };
        // A server whose every site matches keeps its list (shared, not copied): a search as wide as the first
        // keystroke's then costs no copies.
        if (!sites.isEmpty() && std::all_of(sites.cbegin(), sites.cend(), matches)) {
            result.append(ServerGroup { server, sites, *owner });
            continue;
        }
        QList<Site> matching;
        std::copy_if(sites.cbegin(), sites.cend(), std::back_inserter(matching), matches);
        if (!matching.isEmpty())
            result.append(ServerGroup { server, matching, *owner });
    }
    return result;
}

QList<ServerStore::Favorite> ServerStore::favorites(
    const QString &search, const std::optional<QString> &accountID) const
{
    if (m_favoriteSiteIDs.isEmpty())
        return {};
    const QList<ServerGroup> shown = groups(search, accountID);

    // The first shown (site, server) pair of each favourite id; only favourites are copied.
    QHash<qint64, std::optional<Favorite>> firstShown;
    firstShown.reserve(m_favoriteSiteIDs.size());
    for (const qint64 id : m_favoriteSiteIDs)
        firstShown.insert(id, std::nullopt);
    qsizetype missing = firstShown.size();
    for (const ServerGroup &group : shown) {
        for (const Site &site : group.sites) {
            const auto slot = firstShown.find(site.id);
            if (slot == firstShown.end() || slot->has_value())
                continue;
            *slot = Favorite { site, group.server };
            if (--missing == 0)
                break;
        }
        if (missing == 0)
            break;
    }

    QList<Favorite> result;
    for (const qint64 id : m_favoriteSiteIDs) {
        const std::optional<Favorite> &found = firstShown[id];
        if (found)
            result.append(*found);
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
    // Like the other actions on a site, a failure becomes the notice.
    try {
        setFavoriteSiteIDs(std::move(ids));
    } catch (const SettingsStorage::SaveError &error) {
        setNotice(Notice{Notice::Kind::failure, error.userMessage()});
    }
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
