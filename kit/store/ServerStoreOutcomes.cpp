/*
 * Turns each newly fetched site listing into finished-deploy reports and stored failure records,
 * and serves on-demand deployment history and logs. applySites installs a listing that differs
 * from the current one, drops failure records for sites no longer listed as failed, then awaits
 * each detected outcome in turn: resolveOutcome pairs it with a deployment, a failed one gets a
 * log excerpt, and m_onDeployFinished is called. recordFoundFailure then fills in records for
 * failed sites that have none or only a stale one. After every wait, hasServer is checked so that
 * a removed account's sites are neither recorded nor announced.
 */
#include "kit/store/ServerStore.h"

#include "kit/ploi/LogExcerpt.h"

namespace vantry {

// Per-server lists are joined in ascending server-id order, so DeployOutcome::detect sees both
// listings in the same order.
QList<Site> ServerStore::flatten(const SitesMap &sites)
{
    QList<Site> flat;
    for (const QList<Site> &list : sites)
        flat.append(list);
    return flat;
}

QCoro::Task<void> ServerStore::applySites(SitesMap sites, std::shared_ptr<PloiService> service)
{
    // Most listings repeat the last one: compared once, such a listing finishes no deploy and installs nothing.
    const bool unchanged = sites == m_sites;
    const QList<DeployOutcome> outcomes =
        unchanged ? QList<DeployOutcome>() : DeployOutcome::detect(flatten(m_sites), flatten(sites));
    // Kept for the last step: another caller may install a newer listing while this one waits for Ploi.
    const QList<Site> failed = failedSites(sites);

    if (!unchanged) {
        m_sites = std::move(sites); // already compared: setSites would compare again
        Q_EMIT sitesChanged();
    }

    QSet<qint64> failedIDs;
    for (const Site &site : failed)
        failedIDs.insert(site.id);
    // A record survives only while its site is still listed as failed, so a later successful
    // redeploy clears it.
    setDeployFailures(filterDeployFailures(m_deployFailures, failedIDs));

    for (DeployOutcome outcome : outcomes) {
        // Outcomes are resolved one after another; each takes the started-deployment id its site
        // was holding.
        outcome = co_await resolveOutcome(std::move(outcome), service);
        // Its account may have been removed meanwhile: nothing of it is announced or recorded then.
        if (!hasServer(outcome.site.serverID))
            continue;
        if (!outcome.succeeded) {
            std::optional<LogExcerpt> excerpt;
            if (outcome.deployment)
                excerpt = co_await fetchExcerpt(service, outcome.site, outcome.deployment->id);
            if (!hasServer(outcome.site.serverID))
                continue;
            setDeployFailure(outcome.site.id, DeployFailure{outcome.site, outcome.deployment, excerpt});
            outcome.excerpt = excerpt;
        }
        if (m_onDeployFinished)
            m_onDeployFinished(outcome);
    }

    // Outcomes recorded above carry the same lastDeployAt as the listing, so these calls return
    // early for them and fetch only failures that no detected change covered.
    for (const Site &site : failed)
        co_await recordFoundFailure(site);
}

QCoro::Task<void> ServerStore::recordFoundFailure(Site site)
{
    const auto record = m_deployFailures.constFind(site.id);
    // A record stays current until lastDeployAt moves, so a site that keeps failing is looked up
    // once rather than on every pass.
    if (record != m_deployFailures.constEnd() && !isFailureStale(record.value(), site))
        co_return;

    std::shared_ptr<PloiService> service;
    try {
        service = co_await serviceForServer(site.serverID);
    } catch (const std::exception &) {
        co_return; // no owner or no token: the next listing tries again
    }

    std::optional<Deployment> latest;
    try {
        const QList<Deployment> recent = co_await service->deployments(site.serverID, site.id, 1);
        if (!recent.isEmpty())
            latest = recent.first();
    } catch (const std::exception &) {
    }

    if (!hasServer(site.serverID))
        co_return;
    // With no readable failed deployment, the failure is still recorded bare, which also stops a
    // refetch until lastDeployAt changes.
    if (!latest || latest->status.kind() != DeploymentStatus::failed) {
        setDeployFailure(site.id, DeployFailure{site, std::nullopt, std::nullopt});
        co_return;
    }
    std::optional<LogExcerpt> excerpt = co_await fetchExcerpt(service, site, latest->id);
    if (!hasServer(site.serverID))
        co_return;
    setDeployFailure(site.id, DeployFailure{site, latest, std::move(excerpt)});
}

QCoro::Task<std::optional<LogExcerpt>> ServerStore::fetchExcerpt(std::shared_ptr<PloiService> service, Site site,
                                                                 QString deploymentID)
{
    try {
        const QString log = co_await service->deployLog(site.serverID, site.id, deploymentID);
        co_return LogExcerpt::extract(log);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

QCoro::Task<DeployOutcome> ServerStore::resolveOutcome(DeployOutcome outcome, std::shared_ptr<PloiService> service)
{
    // Taken, not read: the id stored when deploy() started is used for this one outcome only.
    // Without it, the newest deployment stands in.
    const std::optional<QString> started = takeStartedDeployment(outcome.site.id);
    std::optional<Deployment> deployment;
    try {
        if (started) {
            deployment = co_await service->deployment(outcome.site.serverID, outcome.site.id, *started);
        } else {
            const QList<Deployment> recent = co_await service->deployments(outcome.site.serverID, outcome.site.id, 1);
            if (!recent.isEmpty())
                deployment = recent.first();
        }
    } catch (const std::exception &) {
        // A failed lookup only means the outcome is reported without a deployment.
        deployment.reset();
    }

    // A deployment whose status disagrees with the outcome, for example the newest one still
    // running, is not attached, so a report never shows the wrong run.
    const DeploymentStatus::Case expected = outcome.succeeded ? DeploymentStatus::success : DeploymentStatus::failed;
    if (deployment && deployment->status.kind() == expected)
        outcome.deployment = std::move(deployment);
    else
        outcome.deployment.reset();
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
    QList<DeployFailure> result;
    // Iterates m_servers rather than m_sites, so listings for servers no longer shown are skipped.
    // The site comes from the current listing, and only the deployment and excerpt come from a
    // record.
    for (const Server &server : m_servers) {
        const auto listed = m_sites.constFind(server.id);
        if (listed == m_sites.constEnd())
            continue;
        for (const Site &site : listed.value()) {
            if (site.status.kind() != SiteStatus::deployFailed)
                continue;
            const auto record = m_deployFailures.constFind(site.id);
            if (record == m_deployFailures.constEnd())
                result.append(DeployFailure{site, std::nullopt, std::nullopt});
            else
                result.append(DeployFailure{site, record->deployment, record->excerpt});
        }
    }
    return result;
}

QCoro::Task<QList<Deployment>> ServerStore::deployments(Site site)
{
    const std::shared_ptr<PloiService> service = co_await serviceForServer(site.serverID);
    // Up to ten of the site's recent deployments; a missing owner or token surfaces as the
    // exception from serviceForServer.
    co_return co_await service->deployments(site.serverID, site.id, 10);
}

QCoro::Task<QString> ServerStore::deployLog(Site site, QString deploymentID)
{
    const std::shared_ptr<PloiService> service = co_await serviceForServer(site.serverID);
    co_return co_await service->deployLog(site.serverID, site.id, deploymentID);
}

} // namespace vantry
