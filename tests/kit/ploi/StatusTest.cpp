/*
 * Pins how status text from the API is classified for servers, sites and deployments, together
 * with the display titles and Health levels, plus smaller Site, Deployment and Server helpers. The
 * parsers forgive different things: server text ignores case, surrounding spaces and tabs, and
 * dash versus space; site text ignores case only; deployment text ignores case and accepts both
 * spellings of cancelled. Text that matches nothing keeps its raw form as the title, or shows
 * Unknown when it is empty. Such text counts as busy for servers and sites, while an unmatched
 * deployment has no Health at all.
 */
#include "kit/ploi/Deployment.h"
#include "kit/ploi/Server.h"
#include "kit/ploi/Site.h"

#include <QTest>

using namespace vantry;

// Registers Health so it can be used as a QTest data column.
Q_DECLARE_METATYPE(vantry::Health)

class StatusTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void serverStatus_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<Health>("health");
        QTest::newRow("Active") << u"Active"_qs << int(ServerStatus::active) << u"Active"_qs << Health::healthy;
        // Spaces, tabs and the no-break space around the text are trimmed before matching.
        QTest::newRow("padded") << u"  active\t"_qs << int(ServerStatus::active) << u"Active"_qs << Health::healthy;
        QTest::newRow("no-break space") << u"\u00A0active"_qs << int(ServerStatus::active) << u"Active"_qs
                                        << Health::healthy;
        // The title need not repeat the raw text; here the leading word is dropped.
        QTest::newRow("Server Rebooting") << u"Server Rebooting"_qs << int(ServerStatus::rebooting) << u"Rebooting"_qs
                                          << Health::busy;
        QTest::newRow("creating failed") << u"creating failed"_qs << int(ServerStatus::creatingFailed)
                                         << u"Creation failed"_qs << Health::failing;
        // Dash and space are interchangeable and case is ignored, so both spellings reach
        // creatingFailed.
        QTest::newRow("Creating-Failed") << u"Creating-Failed"_qs << int(ServerStatus::creatingFailed)
                                         << u"Creation failed"_qs << Health::failing;
        QTest::newRow("unreachable") << u"unreachable"_qs << int(ServerStatus::unreachable) << u"Unreachable"_qs
                                     << Health::failing;
        // Line breaks are not trimmed, so this text is unknown and its raw form, newline included,
        // becomes the title.
        QTest::newRow("line break kept") << u"active\n"_qs << int(ServerStatus::unknown) << u"active\n"_qs
                                         << Health::busy;
        QTest::newRow("empty") << QString() << int(ServerStatus::unknown) << u"Unknown"_qs << Health::busy;
        QTest::newRow("odd") << u" Sleeping "_qs << int(ServerStatus::unknown) << u" Sleeping "_qs << Health::busy;
    }

    void serverStatus()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(Health, health);
        const ServerStatus status = ServerStatus::parse(text);
        QCOMPARE(int(status.kind()), kind);
        QCOMPARE(status.title(), title);
        QCOMPARE(status.health(), health);
        // Only unknown statuses must keep the original text; known ones may normalise it.
        if (status.kind() == ServerStatus::unknown)
            QCOMPARE(status.text(), text);
    }

    void siteStatus_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<Health>("health");
        QTest::newRow("Deploy-Failed") << u"Deploy-Failed"_qs << int(SiteStatus::deployFailed) << u"Deploy failed"_qs
                                       << Health::failing;
        // Site matching needs the dash, so the spaced form falls to other and its title is the
        // words title-cased.
        QTest::newRow("with a space") << u"deploy failed"_qs << int(SiteStatus::other) << u"Deploy Failed"_qs
                                      << Health::busy;
        // Site text is not trimmed, so a leading space falls through to other and stays in the
        // title.
        QTest::newRow("leading space") << u" active"_qs << int(SiteStatus::other) << u" Active"_qs << Health::busy;
        QTest::newRow("suspended") << u"suspended"_qs << int(SiteStatus::suspended) << u"Suspended"_qs
                                   << Health::healthy;
        // Dashes become spaces and each word is capitalised with the rest lowercased, so
        // pending-ssl reads Pending Ssl.
        QTest::newRow("pending-ssl") << u"pending-ssl"_qs << int(SiteStatus::other) << u"Pending Ssl"_qs
                                     << Health::busy;
        // Title-casing works on non-ASCII letters too: ÉTAT-été becomes État Été.
        QTest::newRow("unicode words") << u"ÉTAT-été"_qs << int(SiteStatus::other) << u"État Été"_qs << Health::busy;
        QTest::newRow("empty") << QString() << int(SiteStatus::other) << u"Unknown"_qs << Health::busy;
    }

    void siteStatus()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(Health, health);
        const SiteStatus status = SiteStatus::parse(text);
        QCOMPARE(int(status.kind()), kind);
        QCOMPARE(status.title(), title);
        QCOMPARE(status.health(), health);
    }

    void deploymentStatus_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("health"); // -1: none
        // Both spellings of cancelled, in any case, map to the same kind, and a cancelled
        // deployment has no Health.
        QTest::newRow("CANCELED") << u"CANCELED"_qs << int(DeploymentStatus::cancelled) << u"Cancelled"_qs << -1;
        QTest::newRow("cancelled") << u"cancelled"_qs << int(DeploymentStatus::cancelled) << u"Cancelled"_qs << -1;
        // Health is compared as its integer value, since this column also needs -1 for none.
        QTest::newRow("success") << u"Success"_qs << int(DeploymentStatus::success) << u"Deployed"_qs << 0;
        QTest::newRow("scheduled") << u"scheduled"_qs << int(DeploymentStatus::scheduled) << u"Scheduled"_qs << 1;
        QTest::newRow("failed") << u"failed"_qs << int(DeploymentStatus::failed) << u"Failed"_qs << 2;
        QTest::newRow("queued") << u"queued"_qs << int(DeploymentStatus::other) << u"Queued"_qs << -1;
        // Unlike site titles, an unmatched deployment title only capitalises the first letter and
        // keeps its dashes.
        QTest::newRow("dashes stay") << u"in-progress"_qs << int(DeploymentStatus::other) << u"In-progress"_qs << -1;
        QTest::newRow("empty") << QString() << int(DeploymentStatus::other) << u"Unknown"_qs << -1;
    }

    void deploymentStatus()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(int, health);
        const DeploymentStatus status = DeploymentStatus::parse(text);
        QCOMPARE(int(status.kind()), kind);
        QCOMPARE(status.title(), title);
        QCOMPARE(status.health() ? int(*status.health()) : -1, health);
        // isFinished holds only for success and failed, so a cancelled deployment does not count
        // as finished.
        QCOMPARE(status.isFinished(), kind == DeploymentStatus::success || kind == DeploymentStatus::failed);
    }

    void serverServiceTexts()
    {
        // Action titles differ per service: PostgreSQL is reloaded, Nginx restarted, and both end
        // with an ellipsis.
        QCOMPARE(ServerService(ServerService::postgresql).actionTitle(), u"Reload PostgreSQL\u2026"_qs);
        QCOMPARE(ServerService(ServerService::nginx).actionTitle(), u"Restart Nginx\u2026"_qs);
        QCOMPARE(ServerService(ServerService::mariadb).restartWarning(),
                 u"Open database connections are dropped while MariaDB restarts."_qs);
        // fromRaw is case-sensitive: MySQL is rejected while mysql parses.
        QCOMPARE(ServerService::fromRaw(u"MySQL"_qs), std::nullopt);
        QCOMPARE(ServerService::fromRaw(u"mysql"_qs), ServerService(ServerService::mysql));
        QCOMPARE(healthFromRaw(3), std::nullopt);
        // worst returns the more severe of the two levels whichever order they come in.
        QCOMPARE(worst(Health::busy, Health::failing), Health::failing);
    }

    void canDeploy_data()
    {
        QTest::addColumn<bool>("repository");
        QTest::addColumn<QVariant>("projectType");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("canDeploy");
        QTest::newRow("plain") << true << QVariant() << int(SiteStatus::active) << true;
        // Deploying is refused without a repository, for a WordPress project, or while a
        // deployment is running; a failed deploy and an unrecognised status still allow it.
        QTest::newRow("no repository") << false << QVariant() << int(SiteStatus::active) << false;
        QTest::newRow("WordPress") << true << QVariant(u"WordPress"_qs) << int(SiteStatus::active) << false;
        QTest::newRow("deploying") << true << QVariant(u"laravel"_qs) << int(SiteStatus::deploying) << false;
        QTest::newRow("failed") << true << QVariant(u"laravel"_qs) << int(SiteStatus::deployFailed) << true;
        QTest::newRow("other") << true << QVariant() << int(SiteStatus::other) << true;
    }

    void canDeploy()
    {
        QFETCH(bool, repository);
        QFETCH(QVariant, projectType);
        QFETCH(int, status);
        QFETCH(bool, canDeploy);
        Site site{.status = SiteStatus::Case(status), .hasRepository = repository};
        // Only valid variants set projectType, so rows without one leave it at its default.
        if (projectType.isValid())
            site.projectType = projectType.toString();
        QCOMPARE(site.canDeploy(), canDeploy);
    }

    void deploymentTexts_data()
    {
        QTest::addColumn<QVariant>("message");
        QTest::addColumn<QVariant>("hash");
        QTest::addColumn<QVariant>("subject");
        QTest::addColumn<QVariant>("summary");
        const QVariant none;
        QTest::newRow("leading empty lines") << QVariant(u"\n\nFix login\nmore"_qs) << none
                                             << QVariant(u"Fix login"_qs) << QVariant(u"Fix login"_qs);
        // Empty leading lines are skipped, but a first line of only spaces gives no subject at
        // all, so Later is never used.
        QTest::newRow("blank first line") << QVariant(u"   \nLater"_qs) << none << none << none;
        // CR LF counts as one break, and the subject is trimmed of the tab, spaces and no-break
        // space; the summary then adds a middle dot and the first seven characters of the hash.
        QTest::newRow("CR LF and trim") << QVariant(u"\r\n\t Ship it \u00A0\r\nx"_qs)
                                        << QVariant(u"abcdef0123"_qs) << QVariant(u"Ship it"_qs)
                                        << QVariant(u"Ship it \u00B7 abcdef0"_qs);
        // U+2028 also ends the first line.
        QTest::newRow("line separator") << QVariant(u"One\u2028Two"_qs) << none << QVariant(u"One"_qs)
                                        << QVariant(u"One"_qs);
        // Without a subject the summary is the hash alone, and an empty hash counts as none.
        QTest::newRow("hash only") << none << QVariant(u"abc"_qs) << none << QVariant(u"abc"_qs);
        QTest::newRow("empty hash") << none << QVariant(QString()) << none << none;
        QTest::newRow("nothing") << none << none << none << none;
    }

    void deploymentTexts()
    {
        QFETCH(QVariant, message);
        QFETCH(QVariant, hash);
        QFETCH(QVariant, subject);
        QFETCH(QVariant, summary);
        // An invalid QVariant marks a missing optional, which keeps none apart from an empty
        // string.
        const auto opt = [](const QVariant &v) { return v.isValid() ? std::optional(v.toString()) : std::nullopt; };
        const Deployment d{.id = u"1"_qs, .commitHash = opt(hash), .commitMessage = opt(message)};
        QCOMPARE(d.subject(), opt(subject));
        QCOMPARE(d.summary(), opt(summary));
    }

    void fullPHPVersion()
    {
        const Server server{.phpFullVersions = {{u"8.3"_qs, u"8.3.12"_qs}}};
        QCOMPARE(server.fullPHPVersion(u"8.3"_qs), u"8.3.12"_qs);
        // A minor version with no entry in the map falls back to itself.
        QCOMPARE(server.fullPHPVersion(u"7.4"_qs), u"7.4"_qs);
    }
};

QTEST_APPLESS_MAIN(StatusTest)
#include "StatusTest.moc"
