/*
 * Builds the canned demo world from literals: three servers, six sites spread over them and a
 * newest-first deployment history for each site with one. Two file-local helpers fill the Site and
 * Deployment aggregates, so each row of data stays one call. Every time is an offset back from the
 * caller's start, so calls given the same start return the same times. Apart from the start, the
 * only input that changes the result is the listing number, which decides whether server 103 is
 * up.
 */
#include "kit/ploi/DemoData.h"

namespace vantry {

namespace {

// The first domain serves sites 1, 2 and 4, the second sites 3, 5 and 6. Both are reserved for examples.
const QString firstDomain = QStringLiteral("example.com");
const QString secondDomain = QStringLiteral("example.org");

// Any Site field not named here keeps its default value.
Site site(qint64 id, qint64 serverID, const QString &domain, SiteStatus::Case status,
          std::optional<QDateTime> lastDeployAt, bool hasRepository, std::optional<QString> projectType,
          const QString &phpVersion, bool quickDeploy)
{
    return Site{.id = id,
                .serverID = serverID,
                .domain = domain,
                .status = status,
                .lastDeployAt = std::move(lastDeployAt),
                .hasRepository = hasRepository,
                .projectType = std::move(projectType),
                .phpVersion = phpVersion,
                .quickDeploy = quickDeploy};
}

Deployment record(qint64 siteID, int n, DeploymentStatus::Case status, const QString &source, const QDateTime &at,
                  const QString &hash, const QString &message)
{
    // Ids take the form "demo-<site>-<n>", where n numbers a site's records from 1 for the oldest;
    // longLogDeploymentID and the "demo-<site>-started" ids of DemoPloiService depend on this
    // shape.
    return Deployment{.id = QStringLiteral("demo-%1-%2").arg(siteID).arg(n),
                      .status = status,
                      .commitHash = hash,
                      .commitMessage = message,
                      .source = source,
                      .createdAt = at};
}

} // namespace

// The commit, message and source given to every finished demo deploy, whatever the site.
const QString DemoData::startedCommitHash = QStringLiteral("9e1d47c2a8f05b3e6d1c4a7f8b2e0d9c3a5f6b18");
const QString DemoData::startedCommitMessage =
    QStringLiteral("Show the deploy log in Vantry\n\nOpens from the failed-deploy notification.");
const QString DemoData::startedSource = QStringLiteral("API");
// Names the canned record(2, 2, ...) built in deployments(), so it must stay in step with the id
// format of record().
const QString DemoData::longLogDeploymentID = QStringLiteral("demo-2-2");

QList<Server> DemoData::servers(int listing)
{
    using S = ServerService;
    // Listings count from 1, and only the fourth and fifth show worker-01 as active: a caller that
    // lists repeatedly sees it unreachable three times, up twice, then unreachable again from the
    // sixth listing on.
    const bool workerUp = listing == 4 || listing == 5;
    return {
        Server{.id = 101,
               .name = QStringLiteral("production-eu"),
               .ipAddress = QStringLiteral("203.0.113.10"),
               .status = ServerStatus::active,
               .sitesCount = 3,
               .phpFullVersions = {{QStringLiteral("8.4"), QStringLiteral("8.4.27")},
                                   {QStringLiteral("8.2"), QStringLiteral("8.2.29")}},
               .sshPort = 22,
               .services = {S::nginx, S::mysql}},
        Server{.id = 102,
               .name = QStringLiteral("staging"),
               .ipAddress = QStringLiteral("203.0.113.24"),
               .status = ServerStatus::rebooting,
               .sitesCount = 2,
               .phpFullVersions = {{QStringLiteral("8.5"), QStringLiteral("8.5.12")},
                                   {QStringLiteral("8.3"), QStringLiteral("8.3.27")}},
               .sshPort = 2222,
               .services = {S::nginx, S::postgresql}},
        Server{.id = 103,
               .name = QStringLiteral("worker-01"),
               .ipAddress = QStringLiteral("198.51.100.7"),
               .status = workerUp ? ServerStatus::active : ServerStatus::unreachable,
               .sitesCount = 1,
               .phpFullVersions = {{QStringLiteral("8.4"), QStringLiteral("8.4.27")}},
               .sshPort = 22,
               .services = {S::nginx}},
    };
}

QList<Site> DemoData::sites(qint64 serverID, const QDateTime &start)
{
    const QString laravel = QStringLiteral("laravel");
    // Server 101 holds sites 1 to 3 and server 102 holds sites 4 and 5; the sitesCount values in
    // servers() match these lists.
    switch (serverID) {
    case 101:
        // Offsets are seconds before start, so 7200 is two hours and 93600 is 26 hours. Site 3 has
        // no repository and therefore no last deploy time.
        return {site(1, 101, firstDomain, SiteStatus::active, start.addSecs(-7200), true, laravel, u"8.4"_qs, true),
                site(2, 101, u"api."_qs + firstDomain, SiteStatus::deploying, start.addSecs(-93600), true, laravel,
                     u"8.4"_qs, true),
                site(3, 101, u"blog."_qs + secondDomain, SiteStatus::active, std::nullopt, false,
                     QStringLiteral("wordpress"), u"8.2"_qs, false)};
    case 102:
        return {site(4, 102, u"staging."_qs + firstDomain, SiteStatus::deployFailed, start.addSecs(-1080), true,
                     laravel, u"8.5"_qs, true),
                site(5, 102, u"docs."_qs + secondDomain, SiteStatus::active, start.addSecs(-259200), true,
                     std::nullopt, u"8.3"_qs, false)};
    // Any other id, not only 103, yields the single site 6 with the requested id as its server.
    default:
        return {site(6, serverID, u"queue."_qs + secondDomain, SiteStatus::active, start.addSecs(-720000), true,
                     laravel, u"8.4"_qs, false)};
    }
}

QList<Deployment> DemoData::deployments(qint64 siteID, const QDateTime &start)
{
    using D = DeploymentStatus;
    const QString api = QStringLiteral("API");
    const QString dashboard = QStringLiteral("Dashboard");
    // Turns a seconds-before-start offset into an absolute time. Each site's newest record uses
    // the same offset as that site's lastDeployAt in sites(), for example 7200 for site 1.
    const auto at = [&](qint64 secondsBefore) { return start.addSecs(-secondsBefore); };
    switch (siteID) {
    case 1:
        return {record(1, 6, D::success, api, at(7200), u"4bd8e2b1c09f7a3e5d2b8c6a1f0e9d7c3b5a2e41"_qs,
                       u"Make the menu text one point larger"_qs),
                record(1, 5, D::success, api, at(25200), u"3b5cf0d7e2a19c4b8f6d3e0a5c7b1d9f2e4a6c80"_qs,
                       u"Show favorite sites as tiles at the top of the menu"_qs),
                record(1, 4, D::failed, dashboard, at(28800), u"a71c3e9f0b2d5c8e4a6f1b3d7c9e2a0f5b8d4c61"_qs,
                       u"Update the HTTP client to version 2.7"_qs),
                record(1, 3, D::success, dashboard, at(108000), u"c37ec4e2b8d1f6a9c0e3b5d7a2f4c6e8b1d3a5f7"_qs,
                       u"Release 0.2.1"_qs),
                record(1, 2, D::success, api, at(187200), u"2c3ee3f8a1b4d7c0e9f2a5b8c1d4e7f0a3b6c9d2"_qs,
                       u"Release 0.2.0"_qs),
                record(1, 1, D::success, dashboard, at(270000), u"e5f8a2c4b7d0e3f6a9c2b5d8e1f4a7c0b3d6e9f2"_qs,
                       u"Start the storefront"_qs)};
    case 2:
        return {record(2, 3, D::success, api, at(93600), u"b2d4f6a8c0e2b4d6f8a0c2e4b6d8f0a2c4e6b8d0"_qs,
                       u"Add rate limits to the public API"_qs),
                record(2, 2, D::success, dashboard, at(176400), u"d9c8b7a6f5e4d3c2b1a0f9e8d7c6b5a4f3e2d1c0"_qs,
                       u"Build the front end with Vite 6"_qs),
                record(2, 1, D::cancelled, dashboard, at(180000), QString(), QString())};
    case 4:
        // Site 4's newest record failed 1080 seconds (18 minutes) before start, which matches its
        // deployFailed status; subject() drops the body that follows the blank line in its
        // message.
        return {record(4, 3, D::failed, api, at(1080), u"f3c9a1b5e7d2c4a6b8e0f1d3c5a7b9e2d4f6a8c0"_qs,
                       u"Add a discount to orders\n\nStores the percentage applied at checkout."_qs),
                record(4, 2, D::success, dashboard, at(18000), u"8a6c4e2f0d8b6a4c2e0f8d6b4a2c0e8f6d4b2a0c"_qs,
                       u"Refresh the staging seed data"_qs),
                record(4, 1, D::success, api, at(100800), u"1f3e5d7c9b0a2f4e6d8c0b2a4f6e8d0c2b4a6f8e"_qs,
                       u"Seed a demo account"_qs)};
    case 5:
        return {record(5, 2, D::success, dashboard, at(259200), u"6e4c2a0f8d6b4e2c0a8f6d4b2e0c8a6f4d2b0e8c"_qs,
                       u"Document the deploy log"_qs),
                record(5, 1, D::success, dashboard, at(864000), u"0b9a8c7d6e5f4a3b2c1d0e9f8a7b6c5d4e3f2a1b"_qs,
                       u"Initial docs"_qs)};
    case 6:
        return {record(6, 1, D::success, api, at(720000), u"7d5b3f1e9c7a5d3b1f9e7c5a3d1b9f7e5c3a1d9b"_qs,
                       u"Retry failed webhooks every five minutes"_qs)};
    // Site 3, which has no repository, and every unknown id get an empty history.
    default:
        return {};
    }
}

} // namespace vantry
