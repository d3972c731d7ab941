// The notifier and the notification centre against a fake notification server on the private session bus.

#include "app/shell/Notifier.h"
#include "support/Await.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/FakeNotificationService.h"
#include "support/PrivateSessionBus.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace vantry;
using vantry::test::FakeNotificationService;

namespace {

Site site(qint64 id, qint64 serverID, const QString &domain)
{
    Site value;
    value.id = id;
    value.serverID = serverID;
    value.domain = domain;
    return value;
}

Server server(qint64 id, const QString &name, std::optional<QString> ip)
{
    Server value;
    value.id = id;
    value.name = name;
    value.ipAddress = std::move(ip);
    return value;
}

Deployment deployment(const QString &id, const QString &message, const QString &hash)
{
    Deployment value;
    value.id = id;
    value.commitMessage = message;
    value.commitHash = hash;
    return value;
}

using OptText = std::optional<QString>;

} // namespace

Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(vantry::DeployOutcome)
Q_DECLARE_METATYPE(vantry::ServerReachabilityChange)

class NotificationsTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeNotificationService> m_service;
    std::unique_ptr<NotificationCenter> m_center;
    // Only `m_notifier`, `m_center` and `m_service` are reset in cleanup; the defaults object
    // stays alive until the next init replaces it with a fresh one on the same file path.
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<Notifier> m_notifier;
    // Holds the settings file that each test's defaults read and write, so no test touches the
    // user's real settings.
    QTemporaryDir m_dir;
    // Every URL the notifier asked to open, in order; cleared in init, so index 0 is the first
    // open of the current test.
    QList<QUrl> m_opened;
    // Every (server ID, site ID, deployment ID) the notifier asked to open a deploy for; cleared
    // in init alongside `m_opened`.
    QList<std::tuple<qint64, qint64, OptText>> m_deploysOpened;

    // The call at `count` once that many arrived; an empty one (which fails every comparison) after 5 s.
    FakeNotificationService::Call waitForCall(int count)
    {
        // The result of the wait is discarded because the next line checks the count again;
        // `count` is 1-based, so `waitForCall(1)` returns index 0.
        static_cast<void>(QTest::qWaitFor([&] { return m_service->calls().size() >= count; }, 5000));
        return m_service->calls().size() >= count ? m_service->calls().at(count - 1) : FakeNotificationService::Call {};
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Its short time format carries seconds, which a clock time never shows.
        QLocale::setDefault(QLocale::c());
    }

    // A new fake server per test means `calls()` starts empty, and call ids and counts never carry
    // over between tests.
    void init()
    {
        m_service = std::make_unique<FakeNotificationService>();
        // Stops the test at once if the fake server could not come up, rather than letting every
        // later wait run into its timeout.
        QVERIFY(m_service->isRegistered());
        m_center = std::make_unique<NotificationCenter>();
        m_defaults = UserDefaults::atPath(m_dir.filePath(QStringLiteral("settings.conf")));
        // Both kinds are switched on by default, so only settingsSwitchEachKindOff sees either
        // kind switched off.
        m_defaults->registerDefaults(
            { { QStringLiteral("deployNotifications"), true }, { QStringLiteral("serverNotifications"), true } });
        m_opened.clear();
        m_deploysOpened.clear();
        // The center and the defaults go in as raw pointers; cleanup resets the notifier first, so
        // it never outlives either of them.
        m_notifier = std::make_unique<Notifier>(
            m_center.get(), m_defaults.get(), [this](const QUrl &url) { m_opened.append(url); });
        m_notifier->setOpenDeploy([this](qint64 server, qint64 site, OptText deployment) {
            m_deploysOpened.append({ server, site, deployment });
        });
    }

    void cleanup()
    {
        // Torn down in the reverse order of init: the notifier before the center it posts through,
        // and the center before the fake server it talks to.
        m_notifier.reset();
        m_center.reset();
        m_service.reset();
        // Deleting the file keeps values written by one test, such as a kind switched off, from
        // reaching the next test's defaults.
        QFile::remove(m_dir.filePath(QStringLiteral("settings.conf")));
    }

    void deployNotification_data()
    {
        // The expected userInfo column is what the center stores for the posted notification, and
        // a click later hands it back to the notifier.
        QTest::addColumn<DeployOutcome>("outcome");
        QTest::addColumn<OptText>("serverName");
        QTest::addColumn<OptText>("accountName");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("body");
        QTest::addColumn<OptText>("sound");
        QTest::addColumn<QVariantMap>("userInfo");

        // Worked example: the success body is built from this message's first line and the hash's
        // first seven characters, giving "Fix login · 4bd8e2b"; the lines after the blank line are
        // left out.
        const Deployment done = deployment(QStringLiteral("77"), QStringLiteral("Fix login\n\nDetails"),
            QStringLiteral("4bd8e2b1c09f7a3e5d2b8c6a1f0e9d7c3b5a2e41"));
        // The three excerpt lines follow the "On staging" line, one per line, with `<` and `>`
        // turned into `&lt;` and `&gt;`.
        const LogExcerpt excerpt { { QStringLiteral("Migrating"), QStringLiteral("SQLSTATE[42S21] <users>"),
            QStringLiteral("Deployment failed.") } };

        // An outcome holding only the site is a failure with no deployment, so the userInfo
        // carries server and site IDs but no deploymentID, and the body is empty.
        QTest::newRow("failed, nothing known")
            << DeployOutcome { site(4, 102, QStringLiteral("staging.example.com")) } << OptText() << OptText()
            << QStringLiteral("Deploy failed: staging.example.com") << QString() << OptText(Notifier::deployFailedSound)
            << QVariantMap { { QStringLiteral("serverID"), 102 }, { QStringLiteral("siteID"), 4 } };
        // With a deployment, the userInfo also carries its ID as text, and the server and account
        // share one line joined by the middle dot.
        QTest::newRow("succeeded, server and account")
            << DeployOutcome { site(1, 101, QStringLiteral("example.com")), true, done }
            << OptText(QStringLiteral("production-eu")) << OptText(QStringLiteral("Acme"))
            << QStringLiteral("Deployed example.com")
            << QStringLiteral("Fix login \u00B7 4bd8e2b\nOn production-eu \u00B7 Acme") << OptText()
            << QVariantMap { { QStringLiteral("serverID"), 101 }, { QStringLiteral("siteID"), 1 },
                   { QStringLiteral("deploymentID"), QStringLiteral("77") } };
        // The excerpt may hold markup characters; the server reads markup, so they must arrive escaped.
        QTest::newRow("failed, excerpt and server")
            << DeployOutcome { site(4, 102, QStringLiteral("staging.example.com")), false, std::nullopt, excerpt }
            << OptText(QStringLiteral("staging")) << OptText() << QStringLiteral("Deploy failed: staging.example.com")
            << QStringLiteral("On staging\nMigrating\nSQLSTATE[42S21] &lt;users&gt;\nDeployment failed.")
            << OptText(Notifier::deployFailedSound)
            << QVariantMap { { QStringLiteral("serverID"), 102 }, { QStringLiteral("siteID"), 4 } };
        // Without a server name, the body holds just the account, with no "On" prefix.
        QTest::newRow("account only") << DeployOutcome { site(5, 102, QStringLiteral("docs.example.org")), true }
                                      << OptText() << OptText(QStringLiteral("Personal"))
                                      << QStringLiteral("Deployed docs.example.org") << QStringLiteral("Personal")
                                      << OptText()
                                      << QVariantMap { { QStringLiteral("serverID"), 102 },
                                             { QStringLiteral("siteID"), 5 } };
    }

    void deployNotification()
    {
        QFETCH(DeployOutcome, outcome);
        QFETCH(OptText, serverName);
        QFETCH(OptText, accountName);
        QFETCH(QString, summary);
        QFETCH(QString, body);
        QFETCH(OptText, sound);
        QFETCH(QVariantMap, userInfo);

        m_notifier->notifyDeploy(outcome, serverName, accountName);
        const auto call = waitForCall(1);
        QCOMPARE(call.summary, summary);
        QCOMPARE(call.body, body);
        // A deploy notification never replaces an earlier one, whatever its outcome.
        QCOMPARE(call.replacesID, 0u);
        QVERIFY(call.actions.contains(QStringLiteral("default")));
        // The two sound hints must agree: a row with a sound sets `sound-name` and leaves
        // `suppress-sound` false, and a row without one sets `suppress-sound` and sends no name.
        QCOMPARE(call.hints.value(QStringLiteral("sound-name")).toString(), sound.value_or(QString()));
        QCOMPARE(call.hints.value(QStringLiteral("suppress-sound")).toBool(), !sound.has_value());
        // Retried until it matches or QTRY_COMPARE's default timeout runs out, rather than
        // compared once.
        QTRY_COMPARE(m_center->userInfo(call.id), userInfo);
    }

    void reachabilityNotification_data()
    {
        QTest::addColumn<ServerReachabilityChange>("change");
        QTest::addColumn<OptText>("accountName");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("body");
        QTest::addColumn<OptText>("sound");

        const Server worker = server(103, QStringLiteral("worker-01"), QStringLiteral("198.51.100.7"));
        const Server bare = server(103, QStringLiteral("worker-01"), std::nullopt);
        // Ten minutes back, so the text formatted as HH:mm below is the same clock time the
        // notifier shows in the "down since" row.
        const QDateTime since = QDateTime::currentDateTime().addSecs(-600);
        const QString sinceText = since.toString(QStringLiteral("HH:mm"));

        QTest::newRow("back, no downtime")
            << ServerReachabilityChange { worker, true } << OptText() << QStringLiteral("worker-01 is reachable again")
            << QStringLiteral("Ploi can reach it again.") << OptText();
        // A downtime of 30 s is shown as "1 minute", because formatDowntime never reports less
        // than one minute; `since` is not shown once the server is back.
        QTest::newRow("back after 30 s, with account")
            << ServerReachabilityChange { worker, true, since, 30.0 } << OptText(QStringLiteral("Acme"))
            << QStringLiteral("worker-01 is reachable again") << QStringLiteral("Acme\nUnreachable for 1 minute")
            << OptText();
        // With neither an address nor a start time, the body falls back to the generic sentence.
        QTest::newRow("down, no address, no start")
            << ServerReachabilityChange { bare, false } << OptText() << QStringLiteral("worker-01 is unreachable")
            << QStringLiteral("Ploi cannot reach it.") << OptText(Notifier::unreachableSound);
        QTest::newRow("down since") << ServerReachabilityChange { worker, false, since } << OptText()
                                    << QStringLiteral("worker-01 is unreachable")
                                    << QStringLiteral("Ploi cannot reach 198.51.100.7 since %1.").arg(sinceText)
                                    << OptText(Notifier::unreachableSound);
    }

    void reachabilityNotification()
    {
        QFETCH(ServerReachabilityChange, change);
        QFETCH(OptText, accountName);
        QFETCH(QString, summary);
        QFETCH(QString, body);
        QFETCH(OptText, sound);

        m_notifier->notifyReachability(change, accountName);
        const auto call = waitForCall(1);
        QCOMPARE(call.summary, summary);
        QCOMPARE(call.body, body);
        QCOMPARE(call.hints.value(QStringLiteral("sound-name")).toString(), sound.value_or(QString()));
        // Every reachability row stores only the server to open, under `openServerID`, whatever
        // its direction or account.
        QTRY_COMPARE(m_center->userInfo(call.id), (QVariantMap { { QStringLiteral("openServerID"), 103 } }));
    }

    // Reachability notifications for one server replace each other, a different server's do not,
    // and repeated deploys always get new ids.
    void serverNotificationsReplaceEachOtherButDeploysDoNot()
    {
        const Server worker = server(103, QStringLiteral("worker-01"), QStringLiteral("198.51.100.7"));
        const DeployOutcome outcome { site(1, 101, QStringLiteral("example.com")), true };
        m_notifier->notifyReachability({ worker, false }, std::nullopt);
        m_notifier->notifyReachability({ worker, true }, std::nullopt);
        // Server 101 differs from worker-01, so its notification must not replace the one shown
        // for 103.
        m_notifier->notifyReachability({ server(101, QStringLiteral("web"), std::nullopt), false }, std::nullopt);
        m_notifier->notifyDeploy(outcome, std::nullopt, std::nullopt);
        m_notifier->notifyDeploy(outcome, std::nullopt, std::nullopt);
        QTRY_COMPARE(m_service->calls().size(), 5);
        const auto calls = m_service->calls();
        // Up then back for the same server: the second post names the first one's id as the one it
        // replaces.
        QCOMPARE(calls[1].replacesID, calls[0].id);
        QCOMPARE(calls[2].replacesID, 0u);
        QCOMPARE(calls[3].replacesID, 0u);
        QCOMPARE(calls[4].replacesID, 0u);
        QVERIFY(calls[3].id != calls[4].id);

        // Once the server dismissed it, the next one about that server is a new notification again.
        m_service->close(calls[1].id);
        // Waits until the center has dropped the dismissed notification's userInfo, so the next
        // post cannot still treat it as the one on screen.
        QTRY_VERIFY(m_center->userInfo(calls[1].id).isEmpty());
        m_notifier->notifyReachability({ worker, false }, std::nullopt);
        // The sixth call is a fresh notification (replacesID 0), not a replacement of the closed
        // one.
        QCOMPARE(waitForCall(6).replacesID, 0u);
    }

    void settingsSwitchEachKindOff_data()
    {
        QTest::addColumn<bool>("deploys");
        QTest::addColumn<bool>("servers");
        QTest::newRow("deploys off") << false << true;
        QTest::newRow("servers off") << true << false;
        // No "both on" row: the defaults registered in init already cover it in every other test.
        QTest::newRow("both off") << false << false;
    }

    void settingsSwitchEachKindOff()
    {
        QFETCH(bool, deploys);
        QFETCH(bool, servers);
        m_defaults->set(QStringLiteral("deployNotifications"), deploys);
        m_defaults->set(QStringLiteral("serverNotifications"), servers);
        m_notifier->notifyDeploy({ site(1, 101, QStringLiteral("example.com")), true }, std::nullopt, std::nullopt);
        m_notifier->notifyReachability({ server(103, QStringLiteral("worker-01"), std::nullopt), false }, std::nullopt);
        // A marker posted after both shows that nothing else is still on its way.
        m_defaults->set(QStringLiteral("deployNotifications"), true);
        m_notifier->notifyDeploy({ site(9, 101, QStringLiteral("marker.test")), true }, std::nullopt, std::nullopt);
        // Worked example: deploys off and servers on gives 0 + 1 + 1 = 2, so the marker must be
        // the second call.
        const int expected = int(deploys) + int(servers) + 1;
        // Posts arrive in order, so finding the marker at exactly this position shows that no
        // switched-off notification slipped in before it.
        QCOMPARE(waitForCall(expected).summary, QStringLiteral("Deployed marker.test"));
        QStringList summaries;
        for (const auto &call : m_service->calls())
            summaries.append(call.summary);
        QCOMPARE(summaries.contains(QStringLiteral("Deployed example.com")), deploys);
        QCOMPARE(summaries.contains(QStringLiteral("worker-01 is unreachable")), servers);
    }

    void clicksOpenTheDeployOrTheServerPage()
    {
        // The deployment ID is text and must reach the open-deploy callback unchanged.
        const Deployment done = deployment(QStringLiteral("demo-1-6"), QStringLiteral("Ship"),
            QStringLiteral("4bd8e2b1c09f7a3e5d2b8c6a1f0e9d7c3b5a2e41"));
        m_notifier->notifyDeploy(
            { site(1, 101, QStringLiteral("example.com")), true, done }, std::nullopt, std::nullopt);
        m_notifier->notifyDeploy(
            { site(4, 102, QStringLiteral("staging.example.com")), false }, std::nullopt, std::nullopt);
        m_notifier->notifyReachability({ server(103, QStringLiteral("worker-01"), std::nullopt), false }, std::nullopt);
        QTRY_COMPARE(m_service->calls().size(), 3);
        const auto calls = m_service->calls();

        m_service->click(calls[0].id);
        QTRY_COMPARE(m_deploysOpened.size(), 1);
        // The tuple holds the server ID, then the site ID, then the deployment ID, matching the
        // callback's parameters.
        QCOMPARE(m_deploysOpened[0], std::make_tuple(qint64(101), qint64(1), OptText(QStringLiteral("demo-1-6"))));
        // Any action key counts as a click.
        m_service->click(calls[1].id, QStringLiteral("other"));
        QTRY_COMPARE(m_deploysOpened.size(), 2);
        // The failed deploy had no deployment, so the callback receives no deployment ID.
        QCOMPARE(m_deploysOpened[1], std::make_tuple(qint64(102), qint64(4), OptText()));
        m_service->click(calls[2].id);
        QTRY_COMPARE(m_opened.size(), 1);
        // A server notification opens that server's page in the panel through the open-URL
        // callback, not the deploy one.
        QCOMPARE(m_opened[0], QUrl(QStringLiteral("https://ploi.io/panel/servers/103")));
        // A click on someone else's notification is not ours to handle.
        m_service->click(calls[2].id + 100);
        // After a short wait, three opens in all shows that the foreign click added none.
        QTest::qWait(50);
        QCOMPARE(m_opened.size() + m_deploysOpened.size(), 3);
    }

    void clickWithOddUserInfo_data()
    {
        QTest::addColumn<QVariantMap>("info");
        QTest::addColumn<QString>("expected");
        // When `openServerID` is present, the server page is opened, and the deploy keys beside it
        // are ignored.
        QTest::newRow("server page wins over deploy keys") << QVariantMap { { QStringLiteral("openServerID"), 7 },
            { QStringLiteral("serverID"), 1 }, { QStringLiteral("siteID"), 2 } }
                                                           << QStringLiteral("url:https://ploi.io/panel/servers/7");
        // IDs stored as text are not accepted, so nothing is opened.
        QTest::newRow("ids as text") << QVariantMap { { QStringLiteral("serverID"), QStringLiteral("1") },
            { QStringLiteral("siteID"), 2 } }
                                     << QString();
        QTest::newRow("site missing") << QVariantMap { { QStringLiteral("serverID"), 1 } } << QString();
        // A deploymentID that is not text is dropped, but the deploy still opens with the server
        // and site IDs.
        QTest::newRow("deployment id not text") << QVariantMap { { QStringLiteral("serverID"), 1 },
            { QStringLiteral("siteID"), 2 }, { QStringLiteral("deploymentID"), 5 } }
                                                << QStringLiteral("deploy:1/2/none");
        QTest::newRow("empty") << QVariantMap {} << QString();
    }

    void clickWithOddUserInfo()
    {
        QFETCH(QVariantMap, info);
        QFETCH(QString, expected);
        // Called directly with a hand-made map, so no bus round trip is involved and nothing needs
        // to be awaited.
        m_notifier->handleClick(info);
        QString seen;
        if (!m_opened.isEmpty())
            seen = QStringLiteral("url:") + m_opened.constFirst().toString();
        // If both callbacks fired, the deploy form overwrites `seen`, so no row can pass with a
        // double open.
        if (!m_deploysOpened.isEmpty()) {
            const auto &[serverID, siteID, deploymentID] = m_deploysOpened.constFirst();
            seen = QStringLiteral("deploy:%1/%2/%3")
                       .arg(serverID)
                       .arg(siteID)
                       .arg(deploymentID.value_or(QStringLiteral("none")));
        }
        QCOMPARE(seen, expected);
    }

    void formatDowntime_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        // Anything under a minute, zero included, is shown as "1 minute".
        QTest::newRow("under a minute") << 30.0 << QStringLiteral("1 minute");
        QTest::newRow("zero") << 0.0 << QStringLiteral("1 minute");
        // 150 s is 2 min 30 s; the seconds are dropped, not rounded up.
        QTest::newRow("minutes") << 150.0 << QStringLiteral("2 minutes");
        QTest::newRow("hour and minute") << 3660.0 << QStringLiteral("1 hour, 1 minute");
        // 90061 s is 1 day, 1 hour, 1 minute and 1 second; only the two largest units are kept.
        QTest::newRow("two units at most") << 90061.0 << QStringLiteral("1 day, 1 hour");
        // Exactly two days leaves hours and minutes at zero, and zero units are left out, so one
        // unit remains.
        QTest::newRow("zero units left out") << 2.0 * 86400 << QStringLiteral("2 days");
        // 5 h 20 min 59 s shows "20 minutes", not 21: the leftover seconds are truncated.
        QTest::newRow("hours and minutes") << 5.0 * 3600 + 20 * 60 + 59 << QStringLiteral("5 hours, 20 minutes");
    }

    void formatDowntime()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(Notifier::formatDowntime(seconds), text);
    }

    void bodyIsPlainWhenTheServerReadsNoMarkup()
    {
        // The capability list has no "body-markup", so this server shows the body as it is sent.
        m_service->setCapabilities({ QStringLiteral("body"), QStringLiteral("actions") });
        // A separate center, built after the capabilities were changed, instead of the one from
        // init.
        NotificationCenter center;
        center.post(QStringLiteral("x"), { QStringLiteral("T"), QStringLiteral("a & b"), QStringLiteral("<c>") });
        // The body's two lines are joined with a newline, and `&` and `<` are left as they are,
        // because markup is not read here.
        QCOMPARE(waitForCall(1).body, QStringLiteral("a & b\n<c>"));
    }

    void permissionAsksTheServer()
    {
        // Asking for authorization queries the server's information once and succeeds while the
        // fake server is there.
        QVERIFY(test::await(m_center->requestAuthorization()));
        QCOMPARE(m_service->serverInformationRequests(), 1);
        m_service.reset();
        // With the fake server gone, nothing answers the query, so authorization is refused.
        QVERIFY(!test::await(m_center->requestAuthorization()));
    }
};

int main(int argc, char *argv[])
{
    // The bus may start a real notification daemon for an unowned name; without a display it cannot run.
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    // A bus of its own: the fake notification server takes a well-known name that parallel tests want too.
    vantry::test::PrivateSessionBus bus;
    QGuiApplication app(argc, argv);
    NotificationsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "NotificationsTest.moc"
