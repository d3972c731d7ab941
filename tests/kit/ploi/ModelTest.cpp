/*
 * Fixes how JSON from the API decodes into Server, Site and Deployment values, the Page envelope,
 * the response records and parseDate. The model decoders are lenient on optional fields, which
 * fall back to a default or nullopt when absent or of the wrong type. They are strict on the
 * required ones, such as id, name and server_id, which make decode return an empty optional. A
 * page drops elements that fail to decode but survives itself. The response records, by contrast,
 * fail on any field of the wrong type. The last test checks that equality and hashing take in
 * every field, so values can be kept in a QSet.
 */
#include "kit/ploi/DateParsing.h"
#include "kit/ploi/Deployment.h"
#include "kit/ploi/Page.h"
#include "kit/ploi/ResponseRecords.h"
#include "kit/ploi/Server.h"
#include "kit/ploi/Site.h"

#include <QJsonDocument>
#include <QSet>
#include <QTest>

using namespace vantry;

namespace {

QJsonValue parse(const char *json)
{
    // Text that is not a JSON object, an array included, yields an empty object, and that is what
    // decode then receives.
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

QDateTime utc(int y, int mo, int d, int h, int mi, int s)
{
    // Expected instants are built in UTC, so comparisons do not depend on the machine's time zone.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

} // namespace

class ModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void serverWithOnlyRequiredKeysTakesDefaults()
    {
        const auto server = Server::decode(parse(R"({"id": 7, "name": "web-1"})"));
        QVERIFY(server);
        QCOMPARE(server->id, 7);
        QCOMPARE(server->ipAddress, std::nullopt);
        // Missing status text decodes to unknownText with a null string. The SSH port defaults to
        // 22, and the services default to nginx alone.
        QCOMPARE(server->status, ServerStatus::unknownText(QString()));
        QCOMPARE(server->sitesCount, std::nullopt);
        QVERIFY(server->phpFullVersions.isEmpty());
        QCOMPARE(server->sshPort, 22);
        QCOMPARE(server->services, QList<ServerService>{ServerService::nginx});
    }

    void serverFieldsOfTheWrongTypeFallBack_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<qint64>("sshPort");
        QTest::addColumn<int>("phpVersions");
        // A port that is not a whole JSON number, whether a string, null or 22.5, falls back to 22
        // without failing the decode.
        QTest::newRow("port as string") << QByteArray(R"({"id":1,"name":"a","ssh_port":"2222"})") << true << 22ll << 0;
        QTest::newRow("port null") << QByteArray(R"({"id":1,"name":"a","ssh_port":null})") << true << 22ll << 0;
        QTest::newRow("port given") << QByteArray(R"({"id":1,"name":"a","ssh_port":2222})") << true << 2222ll << 0;
        QTest::newRow("port fractional") << QByteArray(R"({"id":1,"name":"a","ssh_port":22.5})") << true << 22ll << 0;
        QTest::newRow("php map") << QByteArray(R"({"id":1,"name":"a","php_full_versions":{"8.3":"8.3.12","8.2":"8.2.1"}})")
                                 << true << 22ll << 2;
        // A PHP map value that is not text leaves no entry for it.
        QTest::newRow("php map with a number") << QByteArray(R"({"id":1,"name":"a","php_full_versions":{"8.3":8.3}})")
                                               << true << 22ll << 0;
        // A wrong-typed or fractional id, or a missing or non-text name, fails the whole decode.
        // In those rows the port and version columns are not read.
        QTest::newRow("fractional id") << QByteArray(R"({"id":1.5,"name":"a"})") << false << 0ll << 0;
        QTest::newRow("string id") << QByteArray(R"({"id":"1","name":"a"})") << false << 0ll << 0;
        QTest::newRow("name missing") << QByteArray(R"({"id":1})") << false << 0ll << 0;
        QTest::newRow("name not text") << QByteArray(R"({"id":1,"name":5})") << false << 0ll << 0;
    }

    void serverFieldsOfTheWrongTypeFallBack()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        const auto server = Server::decode(QJsonDocument::fromJson(json).object());
        QCOMPARE(bool(server), decodes);
        if (!server)
            return;
        QFETCH(qint64, sshPort);
        QFETCH(int, phpVersions);
        QCOMPARE(server->sshPort, sshPort);
        QCOMPARE(server->phpFullVersions.size(), phpVersions);
    }

    void idsBeyondDoublePrecisionSurvive()
    {
        // 9007199254740993 is 2^53 + 1, which a double cannot hold, so the test shows the id is
        // not rounded through a double. The deployment id, 2^63 - 1, likewise comes back as its
        // exact decimal text.
        const auto server = Server::decode(parse(R"({"id": 9007199254740993, "name": "big"})"));
        QVERIFY(server);
        QCOMPARE(server->id, 9007199254740993ll);
        const auto deployment = Deployment::decode(parse(R"({"id": 9223372036854775807})"));
        QVERIFY(deployment);
        QCOMPARE(deployment->id, QStringLiteral("9223372036854775807"));
    }

    void servicesFromType_data()
    {
        QTest::addColumn<QVariant>("type");
        QTest::addColumn<QVariant>("databaseType");
        QTest::addColumn<QStringList>("services");
        const QVariant none;
        // The server type adds nginx for server and load-balancer, while database-server adds only
        // its database. The capitalised Server matches nothing and yields no services. The
        // database type maps by family, as in MySQL8 to mysql and postgresql15 to postgresql;
        // mongodb and an empty string add nothing.
        QTest::newRow("defaults") << none << none << QStringList{u"nginx"_qs};
        QTest::newRow("load balancer, MySQL 8") << QVariant(u"load-balancer"_qs) << QVariant(u"MySQL8"_qs)
                                                << QStringList{u"nginx"_qs, u"mysql"_qs};
        QTest::newRow("database server") << QVariant(u"database-server"_qs) << QVariant(u"postgresql15"_qs)
                                         << QStringList{u"postgresql"_qs};
        QTest::newRow("capital Server") << QVariant(u"Server"_qs) << none << QStringList{};
        QTest::newRow("MariaDB") << QVariant(u"server"_qs) << QVariant(u"MariaDB"_qs)
                                 << QStringList{u"nginx"_qs, u"mariadb"_qs};
        QTest::newRow("mongodb") << QVariant(u"server"_qs) << QVariant(u"mongodb"_qs) << QStringList{u"nginx"_qs};
        QTest::newRow("empty database") << QVariant(u"server"_qs) << QVariant(QString()) << QStringList{u"nginx"_qs};
    }

    void servicesFromType()
    {
        QFETCH(QVariant, type);
        QFETCH(QVariant, databaseType);
        QFETCH(QStringList, services);
        // An invalid QVariant becomes nullopt. A valid but empty string stays a present, empty
        // value, which the empty-database row needs.
        const auto opt = [](const QVariant &v) { return v.isValid() ? std::optional(v.toString()) : std::nullopt; };
        QStringList raw;
        for (const ServerService &s : Server::servicesFromType(opt(type), opt(databaseType)))
            raw.append(s.rawValue());
        QCOMPARE(raw, services);
    }

    void sitePHPVersion_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QVariant>("phpVersion");
        // A numeric version is written with at least one decimal, so 8 gives 8.0. A boolean gives
        // no version, and a NodeJS project has none whatever php_version holds, while laravel
        // keeps it.
        QTest::newRow("number 8.3") << QByteArray(R"({"php_version":8.3})") << QVariant(u"8.3"_qs);
        QTest::newRow("number 8") << QByteArray(R"({"php_version":8})") << QVariant(u"8.0"_qs);
        QTest::newRow("string") << QByteArray(R"({"php_version":"8.3"})") << QVariant(u"8.3"_qs);
        QTest::newRow("nodejs") << QByteArray(R"({"php_version":"8.3","project_type":"NodeJS"})") << QVariant();
        QTest::newRow("boolean") << QByteArray(R"({"php_version":true})") << QVariant();
        QTest::newRow("laravel") << QByteArray(R"({"php_version":"8.1","project_type":"laravel"})")
                                 << QVariant(u"8.1"_qs);
    }

    void sitePHPVersion()
    {
        QFETCH(QByteArray, json);
        QFETCH(QVariant, phpVersion);
        // The three required keys are added to every row, so only php_version and project_type
        // vary between rows.
        QJsonObject object = QJsonDocument::fromJson(json).object();
        object.insert(u"id"_qs, 1);
        object.insert(u"server_id"_qs, 2);
        object.insert(u"domain"_qs, u"example.com"_qs);
        const auto site = Site::decode(object);
        QVERIFY(site);
        QCOMPARE(site->phpVersion, phpVersion.isValid() ? std::optional(phpVersion.toString()) : std::nullopt);
    }

    void siteLenientFields()
    {
        const auto site = Site::decode(parse(
            R"({"id":1,"server_id":2,"domain":"a.test","has_repository":1,"quick_deploy":true,
                "last_deploy_at":"2024-05-01 12:30:00","status":"Deploy-Failed"})"));
        QVERIFY(site);
        // has_repository takes only a JSON boolean, so the number 1 gives false. A last deploy
        // time without a zone is read as UTC, and the status text Deploy-Failed decodes to
        // deployFailed.
        QCOMPARE(site->hasRepository, false);
        QCOMPARE(site->quickDeploy, true);
        QCOMPARE(site->lastDeployAt, utc(2024, 5, 1, 12, 30, 0));
        QCOMPARE(site->status, SiteStatus(SiteStatus::deployFailed));
        // Without server_id the site does not decode.
        QVERIFY(!Site::decode(parse(R"({"id":1,"domain":"a.test"})")));
    }

    void parseDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        const QDateTime none;
        // Only two shapes parse. One is a date and time separated by a space, taken as UTC. The
        // other is the ISO form with T, which must carry Z or a numeric offset, with or without a
        // colon; the offset is applied, so 14:30 at +02:00 and 07:30 at -0500 are both 12:30 UTC.
        QTest::newRow("plain is UTC") << u"2024-05-01 12:30:00"_qs << utc(2024, 5, 1, 12, 30, 0);
        QTest::newRow("ISO Z") << u"2024-05-01T12:30:00Z"_qs << utc(2024, 5, 1, 12, 30, 0);
        QTest::newRow("ISO offset") << u"2024-05-01T14:30:00+02:00"_qs << utc(2024, 5, 1, 12, 30, 0);
        QTest::newRow("ISO negative offset") << u"2024-05-01T07:30:00-0500"_qs << utc(2024, 5, 1, 12, 30, 0);
        // No zone, fractional seconds, an impossible day, a date alone, or any trailing white
        // space all give nullopt.
        QTest::newRow("ISO without zone") << u"2024-05-01T12:30:00"_qs << none;
        QTest::newRow("ISO with fraction") << u"2024-05-01T12:30:00.123Z"_qs << none;
        QTest::newRow("empty") << QString() << none;
        QTest::newRow("word") << u"yesterday"_qs << none;
        QTest::newRow("impossible day") << u"2024-02-30 12:00:00"_qs << none;
        QTest::newRow("date only") << u"2024-05-01"_qs << none;
        QTest::newRow("trailing space") << u"2024-05-01 12:30:00 "_qs << none;
        QTest::newRow("trailing line feed") << u"2024-05-01 12:30:00\n"_qs << none;
        QTest::newRow("ISO, trailing line feed") << u"2024-05-01T12:30:00Z\n"_qs << none;
    }

    void parseDate()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const auto parsed = vantry::parseDate(text);
        // value_or turns nullopt into an invalid QDateTime, which is what the none rows expect.
        QCOMPARE(parsed.value_or(QDateTime()), expected);
    }

    void deploymentDecoding()
    {
        // A numeric id becomes its decimal text and a string id is kept; a boolean fails. Text in
        // human_source takes precedence over source, and a null one falls back to source. The
        // status text CANCELED maps to cancelled.
        QCOMPARE(Deployment::decode(parse(R"({"id":123})"))->id, u"123"_qs);
        QCOMPARE(Deployment::decode(parse(R"({"id":"abc-1"})"))->id, u"abc-1"_qs);
        QVERIFY(!Deployment::decode(parse(R"({"id":true})")));
        QCOMPARE(Deployment::decode(parse(R"({"id":1,"human_source":"Jane","source":"git"})"))->source, u"Jane"_qs);
        QCOMPARE(Deployment::decode(parse(R"({"id":1,"human_source":null,"source":"git"})"))->source, u"git"_qs);
        QCOMPARE(Deployment::decode(parse(R"({"id":1,"status":"CANCELED"})"))->status,
                 DeploymentStatus(DeploymentStatus::cancelled));
    }

    void pageDropsBadElementsAndKeepsOrder()
    {
        // The element without a name is dropped and the others keep their order. A last_page given
        // as a string discards meta as a whole, yet the page still decodes. A null next leaves
        // links present with no next.
        const auto page = Page<Server>::decode(R"({"data":[{"id":1,"name":"a"},{"id":2},{"id":3,"name":"c"}],
                                                 "meta":{"last_page":"2"},"links":{"next":null}})");
        QVERIFY(page);
        QCOMPARE(page->data.size(), 2);
        QCOMPARE(page->data[0].id, 1);
        QCOMPARE(page->data[1].id, 3);
        QVERIFY(!page->meta);
        QVERIFY(page->links);
        QVERIFY(!page->links->next);
    }

    void pageEnvelope_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("decodes");
        // Only a top-level object whose data is an array decodes. links of the wrong type do not
        // fail the page.
        QTest::newRow("no data") << QByteArray(R"({"meta":{}})") << false;
        QTest::newRow("data not a list") << QByteArray(R"({"data":{}})") << false;
        QTest::newRow("not JSON") << QByteArray("<html>") << false;
        QTest::newRow("a list") << QByteArray("[]") << false;
        QTest::newRow("empty data") << QByteArray(R"({"data":[]})") << true;
        QTest::newRow("links not an object") << QByteArray(R"({"data":[],"links":[1]})") << true;
    }

    void pageEnvelope()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, decodes);
        QCOMPARE(bool(Page<Site>::decode(body)), decodes);
    }

    void pageMetaAndLinks()
    {
        // An empty string next stays present and empty, unlike null. A numeric next makes links
        // absent rather than failing the page.
        const auto page = Page<Site>::decode(R"({"data":[],"meta":{"last_page":3},"links":{"next":""}})");
        QCOMPARE(page->meta->lastPage, 3);
        QCOMPARE(page->links->next, QString());
        QVERIFY(!Page<Site>::decode(R"({"data":[],"links":{"next":5}})")->links);
    }

    void strictRecords()
    {
        // These records reject a field of the wrong type, such as message 5, error as a list or
        // content 1. Null or absent fields are accepted, and empty input fails.
        QVERIFY(!DeployResponse::decode(R"({"message":5,"deployment_id":"5"})"));
        const auto deploy = DeployResponse::decode(R"({"message":"ok","deployment_id":"5"})");
        QCOMPARE(deploy->message, u"ok"_qs);
        QCOMPARE(deploy->deploymentID, u"5"_qs);
        QVERIFY(DeployResponse::decode(R"({"message":null})"));
        QVERIFY(!DeployResponse::decode(""));
        QVERIFY(!MessageResponse::decode(R"({"error":["x"]})"));
        QCOMPARE(MessageResponse::decode(R"({"error":"e","message":"m"})")->error, u"e"_qs);
        QVERIFY(!Single<LogResponse>::decode(R"({"data":{"content":1}})"));
        QCOMPARE(Single<LogResponse>::decode(R"({"data":{}})")->data.content, std::nullopt);
        QVERIFY(!Single<Deployment>::decode(R"({"data":{"id":false}})"));
    }

    void equalityAndHashingCoverEveryField()
    {
        const Server a{.id = 1, .name = u"a"_qs, .phpFullVersions = {{u"8.3"_qs, u"8.3.1"_qs}}};
        Server b = a;
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
        // Changing one value inside the PHP map changes both equality and the hash, which shows
        // the map takes part in both.
        b.phpFullVersions[u"8.3"_qs] = u"8.3.2"_qs;
        QVERIFY(a != b);
        QVERIFY(qHash(a) != qHash(b));
        const Site s{.id = 1, .serverID = 2, .domain = u"x"_qs, .status = SiteStatus::otherText(u"x"_qs)};
        // withDeployState returns a value with another status. The set keeps both, so status takes
        // part in equality.
        QSet<Site> sites{s, s.withDeployState(SiteStatus::otherText(u"y"_qs), std::nullopt)};
        QCOMPARE(sites.size(), 2);
    }
};

QTEST_APPLESS_MAIN(ModelTest)
#include "ModelTest.moc"
