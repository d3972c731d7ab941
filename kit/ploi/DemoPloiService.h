#pragma once

#include "kit/ploi/PloiService.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QSet>

#include <functional>
#include <optional>

namespace vantry {

/// The Ploi service of demo mode: answers from canned data, runs deploys on a clock, lets server 103 come and go,
/// and never touches the network. Thread-safe; one instance serves every operation of its demo account.
class DemoPloiService : public PloiService
{
public:
    /// The wall clock the deploy state is derived from; tests inject their own.
    using Clock = std::function<QDateTime()>;

    /// `serverIDs`: the canned servers this instance lists (101, 102, 103); none lists all three.
    /// `deployDuration`: seconds a started demo deploy runs. `clock`: defaults to the real UTC clock.
    DemoPloiService(std::optional<QSet<qint64>> serverIDs, double deployDuration, Clock clock = {});

    QCoro::Task<QList<Server>> servers(std::stop_token stop = {}) override;
    QCoro::Task<QList<Site>> sites(qint64 serverID, std::stop_token stop = {}) override;
    QCoro::Task<DeployStart> deploy(qint64 serverID, qint64 siteID) override;
    QCoro::Task<QString> rebootServer(qint64 serverID) override;
    /// Takes one second; refused for server 103 with a missing-scope error.
    QCoro::Task<void> restartService(ServerService service, qint64 serverID) override;
    QCoro::Task<QList<Deployment>> deployments(qint64 serverID, qint64 siteID, qint64 limit) override;
    QCoro::Task<Deployment> deployment(qint64 serverID, qint64 siteID, QString deploymentID) override;
    QCoro::Task<QString> deployLog(qint64 serverID, qint64 siteID, QString deploymentID) override;

    /// The creation time every canned time is relative to.
    QDateTime start() const { return m_start; }
    double deployDuration() const { return m_deployDuration; }

    /// The canned sites of a server, before any demo deploy is applied.
    QList<Site> cannedSites(qint64 serverID) const;
    /// A site's canned history, newest first.
    QList<Deployment> cannedDeployments(qint64 siteID) const;
    /// The record of the last demo deploy of a site, running or finished; none when it was never deployed here.
    std::optional<Deployment> startedDeployment(qint64 siteID) const;
    /// The site with the state of its last demo deploy.
    Site applyDeployState(const Site &site) const;

private:
    std::optional<Deployment> findDeployment(qint64 siteID, const QString &deploymentID) const;
    std::optional<QDateTime> startOf(qint64 siteID) const;
    bool isFinished(const QDateTime &started) const;
    qint64 durationMSecs() const;

    mutable QMutex m_lock;
    Clock m_clock;
    QDateTime m_start;
    double m_deployDuration;
    std::optional<QSet<qint64>> m_serverIDs;
    QHash<qint64, QDateTime> m_deploysStarted; // guarded by m_lock
    int m_serverLists = 0;                     // guarded by m_lock
};

} // namespace vantry
