#pragma once

#include "kit/ploi/PloiClient.h"
#include "kit/store/InMemoryTokenStore.h"
#include "kit/store/KeychainError.h"
#include "kit/store/ServerStore.h"
#include "platform/UserDefaults.h"
#include "support/Await.h"
#include "support/FakePloiServer.h"
#include "support/ManualClock.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace vantry::test {

inline QJsonObject serverJson(qint64 id, const QString &name, const QString &status = QStringLiteral("active"))
{
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("status"), status}};
}

inline QJsonObject siteJson(qint64 id, qint64 serverID, const QString &domain,
                            const QString &status = QStringLiteral("active"), const QString &lastDeployAt = {})
{
    QJsonObject site{{QStringLiteral("id"), id},
                     {QStringLiteral("server_id"), serverID},
                     {QStringLiteral("domain"), domain},
                     {QStringLiteral("status"), status}};
    if (!lastDeployAt.isEmpty())
        site.insert(QStringLiteral("last_deploy_at"), lastDeployAt);
    return site;
}

inline QJsonObject deploymentJson(const QString &id, const QString &status)
{
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("status"), status}};
}

inline QByteArray sitesPath(qint64 serverID)
{
    return "/api/servers/" + QByteArray::number(serverID) + "/sites";
}

inline QByteArray sitePath(qint64 serverID, qint64 siteID)
{
    return sitesPath(serverID) + '/' + QByteArray::number(siteID);
}

/// The in-memory token store, able to fail the ways a secret store does: refusing writes, failing reads (a locked
/// keyring), or giving up on writes that it still carries out later, in order.
class TestTokenStore : public InMemoryTokenStore
{
public:
    struct WriteError : Error
    {
        QString userMessage() const override { return QStringLiteral("The secret store refused the write."); }
    };

    QCoro::Task<std::optional<QString>> token(QString accountID) override
    {
        // Whether this read fails is settled when it is asked, whatever happens while it waits.
        const bool fails = failReads;
        if (const std::function<void()> during = std::exchange(duringNextRead, {}))
            during();
        if (fails)
            throw KeychainError(7, QStringLiteral("The collection is locked."));
        co_return co_await InMemoryTokenStore::token(std::move(accountID));
    }

    QCoro::Task<void> setToken(std::optional<QString> token, QString accountID) override
    {
        if (failWrites || writesLeft == 0)
            throw WriteError();
        if (writesLeft)
            --*writesLeft;
        if (answerLate) {
            lateWrites.emplace_back(std::move(token), std::move(accountID));
            throw KeychainError::timedOut();
        }
        apply(std::move(token), std::move(accountID));
        co_return;
    }

    /// Carries out the writes given up on, in the order they were made.
    void landLateWrites()
    {
        answerLate = false;
        for (auto &[token, accountID] : std::exchange(lateWrites, {}))
            apply(token, accountID);
    }

    /// The account ids that have a token.
    const QSet<QString> &storedIDs() const { return m_stored; }

    bool failWrites = false;
    /// When set, that many more writes go through and every later one is refused.
    std::optional<int> writesLeft;
    bool failReads = false;
    /// Runs once, inside the next read, before it answers: what happens while the keyring is asked.
    std::function<void()> duringNextRead;
    bool answerLate = false;
    std::vector<std::pair<std::optional<QString>, QString>> lateWrites;

private:
    void apply(std::optional<QString> token, const QString &accountID)
    {
        if (token)
            m_stored.insert(accountID);
        else
            m_stored.remove(accountID);
        await(InMemoryTokenStore::setToken(std::move(token), accountID));
    }

    QSet<QString> m_stored;
};

/// One store with its collaborators: an in-memory token store, a temporary defaults file, a manual clock, and one
/// fake Ploi server per API token (the service factory picks the server by the token it is given).
class StoreFixture
{
    // Declared first so they outlive the store.
    QTemporaryDir m_dir;
    std::unique_ptr<UserDefaults> m_defaults;
    std::map<QString, std::unique_ptr<FakePloiServer>> m_servers;
    std::unique_ptr<FakePloiServer> m_refusing;

public:
    StoreFixture() : m_defaults(UserDefaults::atPath(m_dir.filePath(QStringLiteral("config/defaults.conf")))) {}
    ~StoreFixture()
    {
        // A pass still waiting for Ploi must not resume into a destroyed store.
        if (store && store->autoRefresh())
            store->autoRefresh()->request_stop();
        if (store)
            (void)QTest::qWaitFor([this] { return !store->isRefreshing(); }, 5000);
    }
    StoreFixture(const StoreFixture &) = delete;
    StoreFixture &operator=(const StoreFixture &) = delete;

    /// The fake Ploi answering for a token (made on first use). Requests with an unknown token go to a server that
    /// refuses everything with 401.
    FakePloiServer &ploi(const QString &token)
    {
        auto &server = m_servers[token];
        if (!server)
            server = std::make_unique<FakePloiServer>();
        return *server;
    }

    /// Stores the account list the store will load, and each account's token.
    void seedAccounts(const QList<std::pair<PloiAccount, QString>> &accountsWithTokens)
    {
        QList<PloiAccount> accounts;
        for (const auto &[account, token] : accountsWithTokens) {
            accounts.append(account);
            await(tokens.setToken(token, account.id));
        }
        defaults().set(ServerStore::accountsKey(), PloiAccount::encodeList(accounts));
    }

    ServerStore::ServiceFactory factory()
    {
        return [this](const QString &token) -> std::shared_ptr<PloiService> {
            requestedTokens.append(token);
            FakePloiServer *server = m_servers.count(token) ? m_servers[token].get() : &refusing();
            return std::make_shared<PloiClient>(token, server->baseURL(), &network, std::chrono::milliseconds(3000));
        };
    }

    ServerStore &makeStore(double refreshInterval = 120)
    {
        store = std::make_unique<ServerStore>(&tokens, m_defaults.get(), factory(), refreshInterval, clock);
        return *store;
    }

    UserDefaults &defaults() { return *m_defaults; }
    QString configDirectory() const { return m_dir.filePath(QStringLiteral("config")); }
    /// Makes every later save fail, root or not, the way a read-only or vanished configuration folder does: the
    /// folder moves away and a plain file takes its name. Undone by making it writable again.
    void setSettingsWritable(bool writable)
    {
        const QString away = m_dir.filePath(QStringLiteral("config.away"));
        if (writable) {
            QVERIFY(QFile::remove(configDirectory()));
            QVERIFY(QDir().rename(away, configDirectory()));
            return;
        }
        m_defaults->sync();
        QVERIFY(QDir().mkpath(configDirectory()));
        QVERIFY(QDir().rename(configDirectory(), away));
        QFile blocker(configDirectory());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    /// A second view of the same defaults file, as the next start of the application would read it.
    std::unique_ptr<UserDefaults> reopenDefaults()
    {
        m_defaults->sync();
        return UserDefaults::atPath(m_defaults->filePath());
    }

    QNetworkAccessManager network;
    TestTokenStore tokens;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    QStringList requestedTokens;
    std::unique_ptr<ServerStore> store;

private:
    FakePloiServer &refusing()
    {
        if (!m_refusing) {
            m_refusing = std::make_unique<FakePloiServer>();
            m_refusing->setFallback(FakePloiServer::json(401, QByteArrayLiteral("{\"message\":\"Unauthenticated.\"}")));
        }
        return *m_refusing;
    }
};

inline PloiAccount account(const QString &id, const QString &name, AccountColor color = AccountColor::blue)
{
    return PloiAccount{id, name, color};
}

} // namespace vantry::test
