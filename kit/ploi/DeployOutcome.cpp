/*
 * Compares an earlier and a later site listing to find deploys that finished in between, judging
 * each site by how its status changed and whether its last deploy time moved forward.
 */
#include "kit/ploi/DeployOutcome.h"

#include <QHash>

namespace vantry {

namespace {

// A missing time counts as the earliest possible one.
bool advanced(const std::optional<QDateTime> &before, const std::optional<QDateTime> &now)
{
    if (!now)
        return false;
    if (!before)
        return true;
    return *now > *before;
}

} // namespace

QList<DeployOutcome> DeployOutcome::detect(const QList<Site> &previous, const QList<Site> &current)
{
    QHash<qint64, const Site *> before;
    before.reserve(previous.size());
    for (const Site &site : previous) {
        if (!before.contains(site.id)) // the first entry of a repeated id counts
            before.insert(site.id, &site);
    }

    QList<DeployOutcome> outcomes;
    for (const Site &site : current) {
        const auto found = before.constFind(site.id);
        // A site that appears only in the newer listing is skipped, because there is no earlier
        // state to compare it with.
        if (found == before.constEnd())
            continue;
        const Site &old = **found;
        const SiteStatus::Case now = site.status.kind();
        if (now == SiteStatus::deploying)
            continue;
        const bool timeAdvanced = advanced(old.lastDeployAt, site.lastDeployAt);
        // An active site counts as a success when it was deploying before or its deploy time
        // moved; the second case catches a deploy that ran entirely between two listings. A
        // failure counts when the site was not failed before, or when a repeat failure shows a
        // newer time.
        if (now == SiteStatus::active) {
            if (old.status.kind() == SiteStatus::deploying || timeAdvanced)
                outcomes.append(DeployOutcome{site, true, std::nullopt, std::nullopt});
        } else if (now == SiteStatus::deployFailed) {
            if (old.status.kind() != SiteStatus::deployFailed || timeAdvanced)
                outcomes.append(DeployOutcome{site, false, std::nullopt, std::nullopt});
        }
    }
    return outcomes;
}

} // namespace vantry
