#pragma once

#include "kit/store/InMemoryTokenStore.h"
#include "kit/store/PloiAccount.h"
#include "kit/store/ServerStore.h"
#include "platform/UserDefaults.h"
#include "support/FakePloiServer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <memory>

namespace vantry {

class MenuContentView;

// A real store reading a fake Ploi: each account's token picks its own server list on the fake server, so two
// accounts can list different servers from one fake.
class PanelFixture
{
public:
    // One account, "A" named "Work".
    PanelFixture();
    // `clock` is the store's, and with it the panel's "now".
    explicit PanelFixture(QList<PloiAccount> accounts, std::shared_ptr<Clock> clock = Clock::system());
    ~PanelFixture();

    static PloiAccount account(const QString &id, const QString &name, AccountColor color = AccountColor::blue);
    static QJsonObject server(qint64 id, const QString &name, const QString &status = u"active"_qs,
                              const QString &ip = u"203.0.113.10"_qs, const QString &databaseType = u"mysql"_qs);
    static QJsonObject site(qint64 id, qint64 serverID, const QString &domain, const QString &status = u"active"_qs,
                            bool repository = true);

    // What the account with this id lists: its servers, and the sites of each.
    void serve(const QString &accountID, const QJsonArray &servers, const QHash<qint64, QJsonArray> &sites);
    void refresh();
    void addFavorite(qint64 siteID);

    FakePloiServer ploi;
    QNetworkAccessManager network;
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<InMemoryTokenStore> tokens;
    std::unique_ptr<ServerStore> store;
    std::unique_ptr<MenuContentView> view;

private:
    QHash<QString, QJsonArray> m_servers; // by token
};

} // namespace vantry
