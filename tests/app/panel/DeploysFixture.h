/*
 * Builds the world the deploys window tests share: a fake API server answering the server and site
 * listings, a store on in-memory tokens and a settings file in a temporary directory, and one
 * account whose client talks to the fake server. Tests add their own routes for each site's deploy
 * listing and logs with the path and answer helpers. Members are declared so the directory,
 * server, network manager and tokens are destroyed after the store and settings that use them.
 */
#pragma once

#include "support/FakePloiServer.h"
#include "support/Await.h"

#include "kit/ploi/PloiClient.h"
#include "kit/store/InMemoryTokenStore.h"
#include "kit/store/ServerStore.h"
#include "platform/UserDefaults.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <memory>

namespace vantry::test {

// A store with one account whose server 1 lists sites 10…59 ("site<id>.example"), all on the fake Ploi server.
class DeploysFixture
{
public:
    static constexpr qint64 serverID = 1;

    // `clock` is the store's, and with it the windows' "now".
    explicit DeploysFixture(std::shared_ptr<Clock> clock = Clock::system())
    {
        // Fifty sites, ids 10 to 59, all on server 1.
        QJsonArray sites;
        for (qint64 id = 10; id < 60; ++id)
            sites.append(QJsonObject{{u"id"_qs, id}, {u"server_id"_qs, serverID}, {u"domain"_qs, domain(id)}});
        server.on("GET", "/api/servers",
                  FakePloiServer::page({QJsonObject{{u"id"_qs, serverID}, {u"name"_qs, u"web-1"_qs},
                                                    {u"ip_address"_qs, u"203.0.113.7"_qs}}}));
        server.on("GET", "/api/servers/1/sites", FakePloiServer::paged(sites));
        defaults = UserDefaults::atPath(directory.filePath(u"defaults.conf"_qs));
        // Each token gets a client aimed at the fake server's base URL, sharing this fixture's
        // network manager.
        store = std::make_unique<ServerStore>(
            &tokens, defaults.get(),
            [this](const QString &token) {
                return std::make_shared<PloiClient>(token, server.baseURL(), &network);
            },
            120, std::move(clock));
        // Blocks until the account is added, so a test starts with it in place.
        await(store->addAccount(u"Work"_qs, AccountColor::blue, u"token"_qs));
    }

    static QString domain(qint64 siteID) { return u"site%1.example"_qs.arg(siteID); }

    // Falls back to a site built from the id when the store has not listed it, so callers always
    // get one.
    Site site(qint64 siteID) const
    {
        const QList<Site> listed = store->sites().value(serverID);
        for (const Site &s : listed) {
            if (s.id == siteID)
                return s;
        }
        return Site{.id = siteID, .serverID = serverID, .domain = domain(siteID)};
    }

    // Paths for server 1 only, matching serverID.
    static QByteArray deploymentsPath(qint64 siteID) { return "/api/servers/1/sites/" + QByteArray::number(siteID) + "/deployments"; }
    static QByteArray logPath(qint64 siteID, const QString &deploymentID)
    {
        return deploymentsPath(siteID) + '/' + deploymentID.toUtf8() + "/log";
    }

    static QJsonObject deployment(const QString &id, const QString &status, const QString &message = QString(),
                                  const QString &hash = QString())
    {
        // Every deploy is dated 10:00 UTC, two hours before the window tests' clock.
        QJsonObject o{{u"id"_qs, id}, {u"status"_qs, status}, {u"created_at"_qs, u"2026-12-16T10:00:00Z"_qs}};
        if (!message.isEmpty())
            o.insert(u"commit_message"_qs, message);
        if (!hash.isEmpty())
            o.insert(u"commit_hash"_qs, hash);
        return o;
    }
    // A 200 whose body carries the log text under data.content.
    static FakeResponse logAnswer(const QString &text)
    {
        return FakePloiServer::json(200, QJsonObject{{u"data"_qs, QJsonObject{{u"content"_qs, text}}}});
    }

    QTemporaryDir directory;
    FakePloiServer server;
    QNetworkAccessManager network;
    InMemoryTokenStore tokens;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<ServerStore> store;
};

} // namespace vantry::test
