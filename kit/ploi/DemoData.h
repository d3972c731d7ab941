#pragma once

#include "kit/ploi/Deployment.h"
#include "kit/ploi/Server.h"
#include "kit/ploi/Site.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace vantry {

/// The fixed servers, sites, histories and logs of demo mode. Times are relative to `start`.
struct DemoData
{
    /// Servers 101, 102 and 103 as the given listing (counted from 1) shows them.
    static QList<Server> servers(int listing);
    /// Sites of 101 or 102; any other server id gets the queue site, carrying that id.
    static QList<Site> sites(qint64 serverID, const QDateTime &start);
    /// A site's history, newest first; empty for a site without one.
    static QList<Deployment> deployments(qint64 siteID, const QDateTime &start);

    static const QString startedCommitHash;
    static const QString startedCommitMessage;
    static const QString startedSource;

    /// The logs: lines joined by line feeds, none after the last.
    static QString passingLog();
    static QString failingLog();
    /// Built once per process and shared.
    static const QString &longLog();
    /// The deployment whose log is the long one.
    static const QString longLogDeploymentID;
};

} // namespace vantry
