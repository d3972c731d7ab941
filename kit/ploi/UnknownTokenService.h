#pragma once

#include "kit/ploi/PloiService.h"

namespace vantry {

/// The demo's answer to a token that belongs to no demo account: every operation fails the way Ploi answers a
/// token it does not know (`PloiAPIError::unauthorized`). Such an account never shares a demo account's listing.
class UnknownTokenService : public PloiService
{
public:
    QCoro::Task<QList<Server>> servers(std::stop_token stop = {}) override;
    QCoro::Task<QList<Site>> sites(qint64 serverID, std::stop_token stop = {}) override;
    QCoro::Task<DeployStart> deploy(qint64 serverID, qint64 siteID) override;
    QCoro::Task<QString> rebootServer(qint64 serverID) override;
    QCoro::Task<void> restartService(ServerService service, qint64 serverID) override;
    QCoro::Task<QList<Deployment>> deployments(qint64 serverID, qint64 siteID, qint64 limit) override;
    QCoro::Task<Deployment> deployment(qint64 serverID, qint64 siteID, QString deploymentID) override;
    QCoro::Task<QString> deployLog(qint64 serverID, qint64 siteID, QString deploymentID) override;
};

} // namespace vantry
