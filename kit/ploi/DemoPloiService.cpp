#include "kit/ploi/DemoPloiService.h"

#include "kit/ploi/DemoData.h"
#include "kit/ploi/PloiAPIError.h"

namespace vantry {

DemoPloiService::DemoPloiService(std::optional<QSet<qint64>> serverIDs, double deployDuration, Clock clock)
    : m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
    , m_start(m_clock())
    , m_deployDuration(deployDuration)
    , m_serverIDs(std::move(serverIDs))
{
}

QCoro::Task<QList<Server>> DemoPloiService::servers(std::stop_token)
{
    co_return QList<Server>{};
}

QCoro::Task<QList<Site>> DemoPloiService::sites(qint64, std::stop_token)
{
    co_return QList<Site>{};
}

QCoro::Task<DeployStart> DemoPloiService::deploy(qint64, qint64)
{
    co_return DeployStart{};
}

QCoro::Task<QString> DemoPloiService::rebootServer(qint64)
{
    co_return QStringLiteral("Server is now rebooting");
}

QCoro::Task<void> DemoPloiService::restartService(ServerService, qint64)
{
    co_return;
}

QCoro::Task<QList<Deployment>> DemoPloiService::deployments(qint64, qint64, qint64)
{
    co_return QList<Deployment>{};
}

QCoro::Task<Deployment> DemoPloiService::deployment(qint64, qint64, QString)
{
    throw PloiAPIError::makeServer(404);
}

QCoro::Task<QString> DemoPloiService::deployLog(qint64, qint64, QString)
{
    throw PloiAPIError::makeServer(404);
}

QList<Site> DemoPloiService::cannedSites(qint64 serverID) const
{
    return DemoData::sites(serverID, m_start);
}

QList<Deployment> DemoPloiService::cannedDeployments(qint64 siteID) const
{
    return DemoData::deployments(siteID, m_start);
}

std::optional<Deployment> DemoPloiService::startedDeployment(qint64) const
{
    return std::nullopt;
}

Site DemoPloiService::applyDeployState(const Site &site) const
{
    return site;
}

std::optional<Deployment> DemoPloiService::findDeployment(qint64, const QString &) const
{
    return std::nullopt;
}

} // namespace vantry
