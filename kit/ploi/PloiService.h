#pragma once

#include "kit/ploi/Deployment.h"
#include "kit/ploi/Server.h"
#include "kit/ploi/ServerService.h"
#include "kit/ploi/Site.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <stop_token>

namespace vantry {

/// The seam between the store and Ploi. Every operation may throw PloiAPIError.
/// A stop request on `stop` aborts a list request; it then fails as a transport error.
class PloiService
{
public:
    virtual ~PloiService() = default;

    virtual QCoro::Task<QList<Server>> servers(std::stop_token stop = {}) = 0;
    virtual QCoro::Task<QList<Site>> sites(qint64 serverID, std::stop_token stop = {}) = 0;
    virtual QCoro::Task<DeployStart> deploy(qint64 serverID, qint64 siteID) = 0;
    virtual QCoro::Task<QString> rebootServer(qint64 serverID) = 0;
    virtual QCoro::Task<void> restartService(ServerService service, qint64 serverID) = 0;
    virtual QCoro::Task<QList<Deployment>> deployments(qint64 serverID, qint64 siteID, qint64 limit) = 0;
    virtual QCoro::Task<Deployment> deployment(qint64 serverID, qint64 siteID, QString deploymentID) = 0;
    /// The log with terminal escape sequences removed.
    virtual QCoro::Task<QString> deployLog(qint64 serverID, qint64 siteID, QString deploymentID) = 0;
};

} // namespace vantry
