/*
 * Builds a real ServerStore for settings tests, over a defaults file in a temporary directory, a
 * token store and a fake Ploi server. Each account passed in is written to the defaults and gets
 * the token tokenOf(id) in an in-memory store, unless a token store is passed in. Either way, each
 * account's token is accepted with no servers. The fake's server listing looks the request's token
 * up in m_servers, which accept and refuse change between requests. Every client the store makes
 * shares one network manager and the fake's base URL.
 */
#pragma once

#include "kit/ploi/PloiClient.h"
#include "kit/store/InMemoryTokenStore.h"
#include "kit/store/PloiAccount.h"
#include "kit/store/ServerStore.h"
#include "platform/UserDefaults.h"
#include "support/FakePloiServer.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <memory>

namespace vantry::test {

// A real store over a fake Ploi. A token the fake has been told about lists its servers; any other is refused
// with 401, as Ploi refuses an unknown token.
class SettingsFixture
{
public:
    explicit SettingsFixture(const QList<PloiAccount> &accounts = {}, std::unique_ptr<TokenStore> tokenStore = {})
    {
        defaults = UserDefaults::atPath(dir.filePath(u"defaults.conf"_qs));
        if (!accounts.isEmpty())
            defaults->set(ServerStore::accountsKey(), PloiAccount::encodeList(accounts));
        if (tokenStore) {
            tokens = std::move(tokenStore);
        } else {
            QHash<QString, QString> stored;
            for (const PloiAccount &account : accounts)
                stored.insert(account.id, tokenOf(account.id));
            tokens = std::make_unique<InMemoryTokenStore>(stored);
        }
        // These tokens are accepted even when a token store is passed in, so an account's first
        // listing is empty rather than refused.
        for (const PloiAccount &account : accounts)
            accept(tokenOf(account.id), {});
        ploi.on("GET", "/api/servers", [this](const FakeRequest &request) {
            // Drops the header's first seven bytes, the length of a "Bearer " prefix, so what
            // remains matches the keys accept was given; a missing header gives an empty token,
            // which is refused.
            const QString token = QString::fromUtf8(request.header("Authorization").value_or(QByteArray()).mid(7));
            const auto listed = m_servers.constFind(token);
            if (listed == m_servers.constEnd())
                return FakePloiServer::json(401, QByteArray(R"({"message":"Unauthenticated."})"));
            return FakePloiServer::page(*listed);
        });
        QNetworkAccessManager *manager = &network;
        const QUrl base = ploi.baseURL();
        store = std::make_unique<ServerStore>(
            tokens.get(), defaults.get(),
            [manager, base](const QString &token) { return std::make_shared<PloiClient>(token, base, manager); }, 120);
    }

    ~SettingsFixture() { store.reset(); }

    static QString tokenOf(const QString &accountID) { return u"token-"_qs + accountID; }

    static QJsonObject server(qint64 id, const QString &name)
    {
        return { { u"id"_qs, id }, { u"name"_qs, name }, { u"status"_qs, u"active"_qs }, { u"type"_qs, u"server"_qs },
            { u"ip_address"_qs, u"203.0.113.10"_qs }, { u"ssh_port"_qs, 22 } };
    }
    static QJsonObject site(qint64 id, qint64 serverID, const QString &domain)
    {
        return { { u"id"_qs, id }, { u"server_id"_qs, serverID }, { u"domain"_qs, domain },
            { u"status"_qs, u"active"_qs }, { u"has_repository"_qs, true } };
    }

    // The token is valid from now on and lists these servers.
    void accept(const QString &token, const QJsonArray &servers, const QHash<qint64, QJsonArray> &sites = {})
    {
        m_servers.insert(token, servers);
        for (const QJsonValue &value : servers) {
            const qint64 id = value.toObject().value(u"id"_qs).toInteger();
            // Registers one sites route per server; a server with no entry in the sites hash gets
            // an empty listing.
            ploi.on("GET", "/api/servers/" + QByteArray::number(id) + "/sites", FakePloiServer::paged(sites.value(id)));
        }
    }
    // Later listings for the token answer 401; the sites routes registered for its servers stay in
    // place.
    void refuse(const QString &token) { m_servers.remove(token); }

    FakePloiServer ploi;
    QNetworkAccessManager network;
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<TokenStore> tokens;
    std::unique_ptr<ServerStore> store;

private:
    QHash<QString, QJsonArray> m_servers;
};

} // namespace vantry::test
