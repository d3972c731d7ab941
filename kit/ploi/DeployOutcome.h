#pragma once

#include "kit/ploi/Deployment.h"
#include "kit/ploi/LogExcerpt.h"
#include "kit/ploi/Site.h"

#include <QList>

#include <optional>

namespace vantry {

/// A site whose deploy finished between two listings.
struct DeployOutcome
{
    Site site; ///< as the newer listing shows it
    bool succeeded = false;
    std::optional<Deployment> deployment; ///< attached by the store
    std::optional<LogExcerpt> excerpt;    ///< attached by the store for a failure whose log it read

    /// Compares two listings (flat, across servers) and returns one outcome per finished deploy, in the order of
    /// `current`. Never attaches a deployment or an excerpt.
    static QList<DeployOutcome> detect(const QList<Site> &previous, const QList<Site> &current);

    bool operator==(const DeployOutcome &) const = default;
};

/// A site whose last deploy failed, as the store keeps it.
struct DeployFailure
{
    Site site;
    std::optional<Deployment> deployment;
    std::optional<LogExcerpt> excerpt;

    bool operator==(const DeployFailure &) const = default;
};

} // namespace vantry
