/*
 * Provides a real store and menu view backed by a fake HTTP server, a temporary defaults file and
 * an in-memory token store. Each account gets the token "token-<id>". The fake's servers route
 * picks the list registered for the token in the request's Authorization header, so several
 * accounts can list different servers from one fake. Tests call serve to register servers and
 * their sites, then refresh to await the store and render the view.
 */
#include "PanelFixture.h"
#include "support/Await.h"

#include "app/panel/MenuContentView.h"
#include "kit/ploi/PloiClient.h"

#include <QCoroTask>
#include <QTest>

namespace vantry {

namespace {
// Derives an account's token from its id, for example "A" gives "token-A". Both the token store
// and the route lookup use it.
QString tokenOf(const QString &accountID)
{
    return u"token-"_qs + accountID;
}
} // namespace

// The default fixture holds a single account, "A", named "Work".
PanelFixture::PanelFixture() : PanelFixture(QList<PloiAccount>{account(u"A"_qs, u"Work"_qs)}) {}

PanelFixture::PanelFixture(QList<PloiAccount> accounts, std::shared_ptr<Clock> clock)
{
    // The defaults live in the temporary directory, so each fixture starts with an empty file.
    defaults = UserDefaults::atPath(dir.filePath(u"defaults.conf"_qs));
    defaults->set(ServerStore::accountsKey(), PloiAccount::encodeList(accounts));
    QHash<QString, QString> stored;
    for (const PloiAccount &a : accounts)
        stored.insert(a.id, tokenOf(a.id));
    tokens = std::make_unique<InMemoryTokenStore>(stored);
    // Every account lists nothing until a test says otherwise.
    ploi.on("GET", "/api/servers", [this](const FakeRequest &request) {
        // Drops the header's first seven bytes and matches the rest as the token. An unknown or
        // missing token finds no entry and gets an empty page.
        const QString token = QString::fromUtf8(request.header("Authorization").value_or(QByteArray()).mid(7));
        return FakePloiServer::page(m_servers.value(token));
    });
    // Every route with no handler answers 200 with an empty data object.
    ploi.setFallback(FakePloiServer::json(200, QByteArray(R"({"message":"Ok","data":{}})")));
    QNetworkAccessManager *manager = &network;
    const QUrl base = ploi.baseURL();
    // The factory builds one client per token, all sharing the fixture's network manager and the
    // fake's base URL.
    store = std::make_unique<ServerStore>(
        tokens.get(), defaults.get(),
        [manager, base](const QString &token) { return std::make_shared<PloiClient>(token, base, manager); }, 120,
        std::move(clock));
    view = std::make_unique<MenuContentView>(*store, *defaults);
}

PanelFixture::~PanelFixture()
{
    // The view is built on references to the store and defaults, so it is released first, then the
    // store.
    view.reset();
    store.reset();
}

PloiAccount PanelFixture::account(const QString &id, const QString &name, AccountColor color)
{
    return PloiAccount{id, name, color};
}

QJsonObject PanelFixture::server(qint64 id, const QString &name, const QString &status, const QString &ip,
                                 const QString &databaseType)
{
    QJsonObject o{{u"id"_qs, id}, {u"name"_qs, name}, {u"status"_qs, status}, {u"type"_qs, u"server"_qs},
                  {u"database_type"_qs, databaseType}, {u"ssh_port"_qs, 22}};
    // An empty ip leaves the ip_address key out entirely.
    if (!ip.isEmpty())
        o.insert(u"ip_address"_qs, ip);
    return o;
}

QJsonObject PanelFixture::site(qint64 id, qint64 serverID, const QString &domain, const QString &status,
                               bool repository)
{
    return QJsonObject{{u"id"_qs, id}, {u"server_id"_qs, serverID}, {u"domain"_qs, domain},
                       {u"status"_qs, status}, {u"has_repository"_qs, repository}};
}

void PanelFixture::serve(const QString &accountID, const QJsonArray &servers, const QHash<qint64, QJsonArray> &sites)
{
    m_servers.insert(tokenOf(accountID), servers);
    for (const QJsonValue &value : servers) {
        const qint64 id = value.toObject().value(u"id"_qs).toInteger();
        // A server id with no entry in `sites` is served an empty list.
        ploi.on("GET", "/api/servers/" + QByteArray::number(id) + "/sites", FakePloiServer::paged(sites.value(id)));
    }
}

void PanelFixture::refresh()
{
    // Blocks until the store's refresh finishes, then renders immediately instead of waiting for a
    // queued render.
    test::await(store->refresh());
    view->renderNow();
}

void PanelFixture::addFavorite(qint64 siteID)
{
    for (const QList<Site> &sites : store->sites())
        for (const Site &s : sites)
            if (s.id == siteID && !store->isFavorite(s))
                store->toggleFavorite(s);
    view->renderNow();
}

} // namespace vantry
