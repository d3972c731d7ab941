#pragma once

#include "kit/Error.h"
#include "kit/ploi/DeployOutcome.h"
#include "kit/ploi/Deployment.h"
#include "kit/ploi/Health.h"
#include "kit/ploi/PloiService.h"
#include "kit/ploi/Server.h"
#include "kit/ploi/ServerService.h"
#include "kit/ploi/Site.h"
#include "kit/store/Clock.h"
#include "kit/store/PloiAccount.h"
#include "kit/store/ServerWatch.h"
#include "kit/store/SettingsStorage.h"
#include "kit/store/TokenStore.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace vantry {

/**
 * The application's one model object: accounts, the listing of every account's servers and sites, errors and
 * rate-limit pauses, pending user actions and the notice, deploy failure records, favourites, and the refresh loop.
 *
 * Main thread only. Each observed property has a getter and a `…Changed` signal: assigning an equal value is
 * silent, a different one emits, an in-place change (one map entry, one set member) always emits. Views connect to
 * the signals of what they read and coalesce repaints.
 *
 * Operations that wait are coroutines (QCoro::Task); their parameters are taken by value. The store must outlive
 * every task it started except the auto-refresh loop, which holds it weakly.
 */
class ServerStore : public QObject
{
    Q_OBJECT

public:
    /// Server id → that server's sites, in the order of the last fetch (by domain).
    using SitesMap = QMap<qint64, QList<Site>>;
    /// Turns an API token into the service through which one account is reached.
    using ServiceFactory = std::function<std::shared_ptr<PloiService>(const QString &token)>;
    /// The handle of a cancellable job (the auto-refresh loop): request_stop() cancels it. Compared by identity.
    using JobHandle = std::shared_ptr<std::stop_source>;

    /// The transient result of a user action, shown in the panel.
    struct Notice
    {
        enum class Kind { success, failure };
        Kind kind = Kind::success;
        QString text;

        bool operator==(const Notice &) const = default;
    };

    /// One server with the sites shown under it and its owning account.
    struct ServerGroup
    {
        Server server;
        QList<Site> sites;
        PloiAccount account;

        bool operator==(const ServerGroup &) const = default;
    };

    /// One favourite site with its server.
    struct Favorite
    {
        Site site;
        Server server;

        bool operator==(const Favorite &) const = default;
    };

    /// A service restart refused because the account's token lacks the server-management scope.
    class ServiceScopeError : public Error
    {
    public:
        explicit ServiceScopeError(QString accountName) : accountName(std::move(accountName)) {}
        QString userMessage() const override;

        QString accountName;
    };

    /// Builds the store and loads the accounts ("ploiAccounts") and favourites ("favoriteSiteIDs"). Starts nothing,
    /// announces nothing and saves nothing; an unreadable account list is copied aside at once (see
    /// unreadableAccounts()). `tokenStore` and `defaults` must outlive the store.
    ServerStore(TokenStore *tokenStore, SettingsStorage *defaults, ServiceFactory makeService, double refreshInterval,
                std::shared_ptr<Clock> clock = Clock::system(), QObject *parent = nullptr);
    ~ServerStore() override;

    /// "ploiAccounts"
    static QString accountsKey();
    /// "favoriteSiteIDs"
    static QString favoritesKey();
    /// The error text of an account without a stored token.
    static QString missingTokenMessage();

    // Observed properties, in declaration order.
    const QList<PloiAccount> &accounts() const { return m_accounts; }
    const QList<Server> &servers() const { return m_servers; }
    const SitesMap &sites() const { return m_sites; }
    const std::optional<QDateTime> &lastUpdated() const { return m_lastUpdated; }
    /// Account id → the message of its last failed refresh.
    const QMap<QString, QString> &errors() const { return m_errors; }
    bool isRefreshing() const { return m_isRefreshing; }
    const std::optional<Notice> &notice() const { return m_notice; }
    const QSet<QString> &pending() const { return m_pending; }
    /// Site id → failure record.
    const QMap<qint64, DeployFailure> &deployFailures() const { return m_deployFailures; }
    double refreshInterval() const { return m_refreshInterval; }
    const QList<qint64> &favoriteSiteIDs() const { return m_favoriteSiteIDs; }
    const std::function<void(const DeployOutcome &)> &onDeployFinished() const { return m_onDeployFinished; }
    const std::function<void(const ServerReachabilityChange &)> &onReachabilityChange() const
    {
        return m_onReachabilityChange;
    }
    TokenStore *tokenStore() const { return m_tokenStore; }
    const ServiceFactory &makeService() const { return m_makeService; }
    SettingsStorage *defaults() const { return m_defaults; }
    /// Set at construction when the saved account list could not be read: says so and where the copy was kept, or,
    /// when the settings file itself could not be read, which file and why.
    const std::optional<QString> &unreadableAccounts() const { return m_unreadableAccounts; }
    const JobHandle &autoRefresh() const { return m_autoRefresh; }
    /// Account id → the servers its last successful refresh kept.
    const QMap<QString, QList<Server>> &accountServers() const { return m_accountServers; }
    /// Server id → owning account id.
    const QMap<qint64, QString> &serverAccounts() const { return m_serverAccounts; }
    /// Account id → end of its rate-limit pause.
    const QMap<QString, QDateTime> &pausedUntil() const { return m_pausedUntil; }
    const QMap<QString, ServerWatch> &serverWatches() const { return m_serverWatches; }
    /// Site id → deployment id named by the deploy request, until its outcome is resolved.
    const QMap<qint64, QString> &startedDeployments() const { return m_startedDeployments; }
    const std::shared_ptr<Clock> &clock() const { return m_clock; }

    /// A changed value (or NaN on either side) is stored, announced, and restarts the auto-refresh loop.
    void setRefreshInterval(double seconds);
    /// Always announced. An empty function means none.
    void setOnDeployFinished(std::function<void(const DeployOutcome &)> callback);
    void setOnReachabilityChange(std::function<void(const ServerReachabilityChange &)> callback);

    // Queries shared by several concerns.
    bool hasAccounts() const;
    /// The accounts the store refreshes and shows: all of them, in the user's order.
    QList<PloiAccount> activeAccounts() const;
    std::optional<PloiAccount> accountOfServer(qint64 serverID) const;
    QList<Server> serversOfAccount(const QString &accountID) const;
    bool hasServer(qint64 serverID) const;
    /// The service of the server's owning account. Throws PloiAPIError server(404) without an owner and
    /// unauthorized without a (non-empty) token; the token is passed to the factory exactly as stored.
    QCoro::Task<std::shared_ptr<PloiService>> serviceForServer(qint64 serverID);

    // Accounts.
    /// The typed name trimmed; "Ploi" when nothing is left.
    static QString accountDisplayName(const QString &name);
    /// Checks the token against Ploi, stores it, appends the account, refreshes and restarts the loop.
    /// Throws the token check's PloiAPIError, the token store's error or SettingsStorage::SaveError; nothing is
    /// stored then (a token already written is taken out again). When taking it out fails too, the error says that
    /// the keyring may still hold the new token.
    QCoro::Task<PloiAccount> addAccount(QString name, AccountColor color, QString token);
    /// Renames and recolours; a non-blank token is checked, stored, clears the account's error and pause and is
    /// followed by a refresh (queued behind a running pass). Unknown id: nothing. Throws like addAccount; nothing
    /// has changed then.
    QCoro::Task<void> updateAccount(QString id, QString name, AccountColor color, std::optional<QString> token);
    /// Deletes the token, removes and purges the account, and stops the loop when no account is left. Throws the
    /// token store's error or SettingsStorage::SaveError; the account and its token stay then, unless the token
    /// cannot be put back, which the error says.
    QCoro::Task<void> removeAccount(QString id);
    void purgeAccounts(const QSet<QString> &ids);
    /// Rebuilds `servers` and `serverAccounts` from `accountServers`; a shared server stays with the first account.
    void rebuildServers();

    // Refresh.
    /// One refresh pass over every account, one after another; returns at once while a pass runs (a token replaced
    /// meanwhile queues one more). Never throws.
    QCoro::Task<void> refresh();
    /// Never throws: failures become the account's error (and, for a rate limit, its pause).
    QCoro::Task<void> refreshAccount(QString id);
    /// The sites of every server, fetched concurrently, at most 6 requests at a time (the next starts as one ends);
    /// the first failure stops the others and is rethrown.
    QCoro::Task<SitesMap> fetchSites(QList<Server> servers, std::shared_ptr<PloiService> service);
    /// The error's message becomes the account's error; a rate limit also pauses the account (60 s without delay).
    /// Nothing for an account the store no longer holds.
    void recordError(const std::exception &error, const QString &accountID);
    static QList<Site> failedSites(const SitesMap &sites);
    static QList<Site> deployingSites(const SitesMap &sites);
    /// Stable, case-insensitive, digits by numeric value ("api", "Web2", "web10").
    static void sortServersByName(QList<Server> &servers);
    static void sortSitesByDomain(QList<Site> &sites);
    static QSet<qint64> makeIDSet(const QList<qint64> &ids);

    // Auto-refresh loop and deploy poll.
    /// Cancels the running loop job and, when there are accounts, starts a new one.
    void startAutoRefresh();
    /// The loop's body. Holds the store weakly; `clock` is kept so the loop can still sleep after the store is gone.
    static QCoro::Task<void> autoRefreshLoop(QPointer<ServerStore> store, std::shared_ptr<Clock> clock,
                                             std::stop_token stop);
    /// Re-fetches the sites of servers with a deploying site. Never throws.
    QCoro::Task<void> pollDeployingSites();
    bool isServerInAccount(qint64 serverID, const QString &accountID) const;

    // Deploy outcomes and failure records.
    /// Installs a complete new listing, reports finished deploys through onDeployFinished and fills the failure
    /// records; its requests run one at a time. Never throws.
    QCoro::Task<void> applySites(SitesMap sites, std::shared_ptr<PloiService> service);
    /// Attaches the deployment that finished (the one the deploy request named, else the latest), when its status
    /// matches the outcome. Never throws.
    QCoro::Task<DeployOutcome> resolveOutcome(DeployOutcome outcome, std::shared_ptr<PloiService> service);
    /// The record was made for another deploy (its lastDeployAt differs from the listed site's).
    static bool isFailureStale(const DeployFailure &failure, const Site &site);
    static bool keepsDeployFailure(qint64 siteID, const QSet<qint64> &failedIDs);
    static QMap<qint64, DeployFailure> filterDeployFailures(const QMap<qint64, DeployFailure> &failures,
                                                            const QSet<qint64> &failedIDs);
    /// Every listed deploy-failed site, in server order, with its record's deployment and excerpt.
    QList<DeployFailure> failedDeploys() const;
    /// The site's last 10 deployments, newest first. Throws serviceForServer's or the request's error.
    QCoro::Task<QList<Deployment>> deployments(Site site);
    QCoro::Task<QString> deployLog(Site site, QString deploymentID);

    // User actions, pending keys and notices. The actions never throw; their result is the notice.
    QCoro::Task<void> deploy(Site site);
    QCoro::Task<void> rebootServer(Server server);
    QCoro::Task<void> restartService(ServerService service, Server server);
    using SiteOperation = std::function<QCoro::Task<QString>(std::shared_ptr<PloiService>)>;
    /// The steps every action shares: pending key, service, request, notice, refresh, key release.
    QCoro::Task<void> runSiteAction(QString key, qint64 serverID, SiteOperation operation);
    bool isDeploying(const Site &site) const;
    bool isBusy(const Server &server) const;
    void dismissNotice();
    void removePending(const QString &key);

    // Search, favourites and health.
    QList<ServerGroup> groups(const QString &search, const std::optional<QString> &accountID = std::nullopt) const;
    QList<Favorite> favorites(const QString &search, const std::optional<QString> &accountID = std::nullopt) const;
    bool isFavorite(const Site &site) const;
    /// Marks or unmarks and saves; a failed save changes nothing and becomes a failure notice.
    void toggleFavorite(const Site &site);
    std::optional<QDateTime> unreachableSince(const Server &server) const;
    std::optional<Health> health() const;

Q_SIGNALS:
    void accountsChanged();
    void serversChanged();
    void sitesChanged();
    void lastUpdatedChanged();
    void errorsChanged();
    void isRefreshingChanged();
    void noticeChanged();
    void pendingChanged();
    void deployFailuresChanged();
    void refreshIntervalChanged();
    void favoriteSiteIDsChanged();
    void onDeployFinishedChanged();
    void onReachabilityChangeChanged();
    void autoRefreshChanged();
    void accountServersChanged();
    void serverAccountsChanged();
    void pausedUntilChanged();
    void serverWatchesChanged();
    void startedDeploymentsChanged();

private:
    // Whole-value assignment: an equal value is stored silently, a different one is announced.
    template <typename T, typename Signal>
    void assign(T &member, T value, Signal signal)
    {
        if (member == value)
            return;
        member = std::move(value);
        Q_EMIT(this->*signal)();
    }
    // In-place change: always announced, whether or not anything changed.
    template <typename T, typename Change, typename Signal>
    void mutate(T &member, Change change, Signal signal)
    {
        change(member);
        Q_EMIT(this->*signal)();
    }

    // Setters of the store's own properties (ServerStore.cpp). The set… ones assign, the others change in place.
    // The account list changes save first and change nothing when the save fails (SettingsStorage::SaveError).
    void appendAccount(const PloiAccount &account);
    void removeAccounts(const QString &id);
    void setAccountDetails(const QString &id, const QString &name, AccountColor color);
    void setServers(QList<Server> servers);
    void setSites(SitesMap sites);
    void setLastUpdated(std::optional<QDateTime> time);
    void setError(const QString &accountID, const QString &message);
    void removeError(const QString &accountID);
    void setIsRefreshing(bool refreshing);
    void setNotice(std::optional<Notice> notice);
    void insertPending(const QString &key);
    void setDeployFailures(QMap<qint64, DeployFailure> failures);
    void setDeployFailure(qint64 siteID, DeployFailure failure);
    void setFavoriteSiteIDs(QList<qint64> ids); ///< saves first; throws SettingsStorage::SaveError
    void setAutoRefresh(JobHandle job);
    void setAccountServers(const QString &accountID, QList<Server> servers);
    void removeAccountServers(const QString &accountID);
    void setServerAccounts(QMap<qint64, QString> owners);
    void setPausedUntil(const QString &accountID, const QDateTime &until);
    void removePausedUntil(const QString &accountID);
    /// Changes one account's watch in place (creating an empty one first when missing); returns what `change` returns.
    QList<ServerReachabilityChange> updateServerWatch(
        const QString &accountID, const std::function<QList<ServerReachabilityChange>(ServerWatch &)> &change);
    void removeServerWatch(const QString &accountID);
    void setStartedDeployment(qint64 siteID, const QString &deploymentID);
    /// Removes the entry and returns what it held.
    std::optional<QString> takeStartedDeployment(qint64 siteID);

    // Persistence (ServerStore.cpp).
    void loadFavorites();
    void loadAccounts();
    void commitAccounts(QList<PloiAccount> accounts);

    // Refresh helpers (ServerStoreRefresh.cpp).
    /// One pass over the accounts, for refresh().
    QCoro::Task<void> runPass();
    bool isPaused(const QString &accountID) const;
    QSet<qint64> serversTakenBefore(const QString &accountID) const;
    bool isActiveAccount(const QString &accountID) const;
    static QString messageOf(const std::exception &error);

    // Outcome helpers (ServerStoreOutcomes.cpp).
    static QList<Site> flatten(const SitesMap &sites);
    QCoro::Task<std::optional<LogExcerpt>> fetchExcerpt(std::shared_ptr<PloiService> service, Site site,
                                                         QString deploymentID);
    QCoro::Task<void> recordFoundFailure(Site site);

    // Account helpers (ServerStoreAccounts.cpp).
    static QString trimmedToken(const QString &token);
    QCoro::Task<void> checkToken(QString token);
    /// Writes the token, then runs `commit`; when either fails, puts `previous` back and rethrows, or throws an error
    /// naming both failures when that fails too.
    QCoro::Task<void> replaceToken(QString id, std::optional<QString> token, std::optional<QString> previous,
                                   std::function<void()> commit);

    QList<PloiAccount> m_accounts;
    QList<Server> m_servers;
    SitesMap m_sites;
    std::optional<QDateTime> m_lastUpdated;
    QMap<QString, QString> m_errors;
    bool m_isRefreshing = false;
    std::optional<Notice> m_notice;
    QSet<QString> m_pending;
    QMap<qint64, DeployFailure> m_deployFailures;
    double m_refreshInterval = 120;
    QList<qint64> m_favoriteSiteIDs;
    std::function<void(const DeployOutcome &)> m_onDeployFinished;
    std::function<void(const ServerReachabilityChange &)> m_onReachabilityChange;
    TokenStore *m_tokenStore = nullptr;
    ServiceFactory m_makeService;
    SettingsStorage *m_defaults = nullptr;
    JobHandle m_autoRefresh;
    QMap<QString, QList<Server>> m_accountServers;
    QMap<qint64, QString> m_serverAccounts;
    QMap<QString, QDateTime> m_pausedUntil;
    QMap<QString, ServerWatch> m_serverWatches;
    QMap<qint64, QString> m_startedDeployments;

    std::shared_ptr<Clock> m_clock;
    /// Account id → how often its token was replaced: a pass or poll that began with an older one records nothing.
    QHash<QString, quint64> m_tokenVersions;
    /// A token was replaced while a pass ran: run another pass right after it.
    bool m_passQueued = false;
    std::optional<QString> m_unreadableAccounts;
};

} // namespace vantry
