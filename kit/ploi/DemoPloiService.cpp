/*
 * Serves demo mode from DemoData. Its only changing state is the start time of each deploy
 * requested from this instance and a count of server listings. deploy() records a start time for a
 * site; sites(), deployments(), deployment() and deployLog() then work out whether that deploy is
 * running or finished from the start time, a fresh clock reading and the deploy duration. Each
 * call to servers() advances the counter that DemoData turns into server 103's status. Both pieces
 * of state are read and written only under m_lock.
 */
#include "kit/ploi/DemoPloiService.h"

#include "kit/ploi/DemoData.h"
#include "kit/ploi/PloiAPIError.h"

#include <QCoroTimer>
#include <QMutexLocker>
#include <QTimer>

#include <cmath>

namespace vantry {

namespace {

// Demo deploys started on site 4 finish as failures; those on every other site finish as
// successes.
constexpr qint64 failingSiteID = 4;
// restartService() refuses this server once its one-second wait has passed.
constexpr qint64 refusingServerID = 103;

QString startedID(qint64 siteID)
{
    return QStringLiteral("demo-%1-started").arg(siteID);
}

} // namespace

// m_start reads m_clock, which works only because m_clock is declared before m_start; an empty
// clock falls back to the current UTC time.
DemoPloiService::DemoPloiService(std::optional<QSet<qint64>> serverIDs, double deployDuration, Clock clock)
    : m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
    , m_start(m_clock())
    , m_deployDuration(deployDuration)
    , m_serverIDs(std::move(serverIDs))
{
}

QCoro::Task<QList<Server>> DemoPloiService::servers(std::stop_token)
{
    int listing = 0;
    {
        QMutexLocker locker(&m_lock);
        // Each call advances the listing by one, even when the id filter hides server 103.
        listing = ++m_serverLists;
    }
    QList<Server> listed;
    for (const Server &server : DemoData::servers(listing)) {
        // With no id set every canned server is listed; an id outside 101 to 103 matches nothing.
        if (!m_serverIDs || m_serverIDs->contains(server.id))
            listed << server;
    }
    co_return listed;
}

QCoro::Task<QList<Site>> DemoPloiService::sites(qint64 serverID, std::stop_token)
{
    QList<Site> list = cannedSites(serverID);
    for (Site &site : list)
        site = applyDeployState(site);
    co_return list;
}

QCoro::Task<DeployStart> DemoPloiService::deploy(qint64, qint64 siteID)
{
    {
        QMutexLocker locker(&m_lock);
        // A second deploy of the same site replaces the earlier start time, so only the latest
        // demo deploy's state and record remain; the server id is ignored.
        m_deploysStarted.insert(siteID, m_clock());
    }
    co_return DeployStart{QStringLiteral("Site has been queued for deployment"), startedID(siteID)};
}

QCoro::Task<QString> DemoPloiService::rebootServer(qint64)
{
    co_return QStringLiteral("Server is now rebooting");
}

QCoro::Task<void> DemoPloiService::restartService(ServerService, qint64 serverID)
{
    // A precise timer: a coarse one may fire up to 5 % early.
    QTimer wait;
    wait.setTimerType(Qt::PreciseTimer);
    wait.setSingleShot(true);
    wait.start(1000);
    co_await wait;
    if (serverID == refusingServerID)
        throw PloiAPIError::makeForbidden(QStringLiteral("This action is unauthorized. Missing scope: Manage servers"));
}

QCoro::Task<QList<Deployment>> DemoPloiService::deployments(qint64, qint64 siteID, qint64 limit)
{
    QList<Deployment> list = cannedDeployments(siteID);
    const std::optional<Deployment> started = startedDeployment(siteID);
    // A running deploy is left out, and a finished one goes first, ahead of the canned history.
    // For example, site 1 after a finished demo deploy has seven records, and a limit of 3 returns
    // the demo record and the two newest canned ones.
    if (started && started->status.kind() != DeploymentStatus::deploying)
        list.prepend(*started);
    // A negative limit lists nothing rather than everything.
    co_return list.mid(0, std::clamp<qint64>(limit, 0, list.size()));
}

QCoro::Task<Deployment> DemoPloiService::deployment(qint64, qint64 siteID, QString deploymentID)
{
    // The started record is checked first, so a running deploy can be fetched by its id even
    // though deployments() leaves it out.
    std::optional<Deployment> found = findDeployment(siteID, deploymentID);
    if (!found)
        throw PloiAPIError::makeServer(404);
    co_return *found;
}

QCoro::Task<QString> DemoPloiService::deployLog(qint64, qint64 siteID, QString deploymentID)
{
    const std::optional<Deployment> found = findDeployment(siteID, deploymentID);
    // A running deploy has no log yet, so it gets the same 404 as an unknown id.
    if (!found || !found->status.isFinished())
        throw PloiAPIError::makeServer(404);
    // This check comes before the status check, so demo-2-2 always gets the long log; any other
    // record gets the failing log only when it failed, otherwise the passing one.
    if (deploymentID == DemoData::longLogDeploymentID)
        co_return DemoData::longLog();
    co_return found->status.kind() == DeploymentStatus::failed ? DemoData::failingLog() : DemoData::passingLog();
}

QList<Site> DemoPloiService::cannedSites(qint64 serverID) const
{
    return DemoData::sites(serverID, m_start);
}

QList<Deployment> DemoPloiService::cannedDeployments(qint64 siteID) const
{
    return DemoData::deployments(siteID, m_start);
}

std::optional<Deployment> DemoPloiService::startedDeployment(qint64 siteID) const
{
    const std::optional<QDateTime> started = startOf(siteID);
    if (!started)
        return std::nullopt;
    // While the deploy runs, the record holds only its id and the deploying status; the commit,
    // source and time are added once it has finished, and createdAt is the start time.
    Deployment record{.id = startedID(siteID), .status = DeploymentStatus::deploying};
    if (isFinished(*started)) {
        record.status = siteID == failingSiteID ? DeploymentStatus::failed : DeploymentStatus::success;
        record.commitHash = DemoData::startedCommitHash;
        record.commitMessage = DemoData::startedCommitMessage;
        record.source = DemoData::startedSource;
        record.createdAt = *started;
    }
    return record;
}

Site DemoPloiService::applyDeployState(const Site &site) const
{
    const std::optional<QDateTime> started = startOf(site.id);
    if (!started)
        return site;
    // A running deploy keeps the site's old lastDeployAt; a finished one reports start plus
    // duration, the moment the deploy ended.
    if (!isFinished(*started))
        return site.withDeployState(SiteStatus::deploying, site.lastDeployAt);
    return site.withDeployState(site.id == failingSiteID ? SiteStatus::deployFailed : SiteStatus::active,
                                started->addMSecs(durationMSecs()));
}

std::optional<Deployment> DemoPloiService::findDeployment(qint64 siteID, const QString &deploymentID) const
{
    if (std::optional<Deployment> started = startedDeployment(siteID); started && started->id == deploymentID)
        return started;
    for (const Deployment &record : cannedDeployments(siteID)) {
        if (record.id == deploymentID)
            return record;
    }
    return std::nullopt;
}

std::optional<QDateTime> DemoPloiService::startOf(qint64 siteID) const
{
    QMutexLocker locker(&m_lock);
    const auto found = m_deploysStarted.constFind(siteID);
    if (found == m_deploysStarted.constEnd())
        return std::nullopt;
    return *found;
}

bool DemoPloiService::isFinished(const QDateTime &started) const
{
    // A deploy is finished once the full duration has passed: with a 2.5-second duration it is
    // still running 2499 ms after its start and finished at 2500 ms.
    return started.msecsTo(m_clock()) >= durationMSecs();
}

qint64 DemoPloiService::durationMSecs() const
{
    // Rounds to whole milliseconds, so 0.0004 seconds becomes 0, and a zero or tiny duration
    // finishes a deploy at once.
    return std::llround(m_deployDuration * 1000.0);
}

} // namespace vantry
