#include "kit/store/ServerStore.h"

namespace vantry {

QCoro::Task<void> ServerStore::applySites(SitesMap sites, std::shared_ptr<PloiService> service)
{
    Q_UNUSED(service);
    setSites(std::move(sites));
    co_return;
}

QCoro::Task<DeployOutcome> ServerStore::resolveOutcome(DeployOutcome outcome, std::shared_ptr<PloiService> service)
{
    Q_UNUSED(service);
    co_return outcome;
}

bool ServerStore::isFailureStale(const DeployFailure &failure, const Site &site)
{
    return failure.site.lastDeployAt != site.lastDeployAt;
}

bool ServerStore::keepsDeployFailure(qint64 siteID, const QSet<qint64> &failedIDs)
{
    return failedIDs.contains(siteID);
}

QMap<qint64, DeployFailure> ServerStore::filterDeployFailures(const QMap<qint64, DeployFailure> &failures,
                                                              const QSet<qint64> &failedIDs)
{
    QMap<qint64, DeployFailure> kept;
    for (auto it = failures.cbegin(); it != failures.cend(); ++it) {
        if (keepsDeployFailure(it.key(), failedIDs))
            kept.insert(it.key(), it.value());
    }
    return kept;
}

QList<DeployFailure> ServerStore::failedDeploys() const
{
    return {};
}

QCoro::Task<QList<Deployment>> ServerStore::deployments(Site site)
{
    Q_UNUSED(site);
    co_return QList<Deployment>{};
}

QCoro::Task<QString> ServerStore::deployLog(Site site, QString deploymentID)
{
    Q_UNUSED(site);
    Q_UNUSED(deploymentID);
    co_return QString();
}

} // namespace vantry
