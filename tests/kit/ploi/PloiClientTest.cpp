/*
 * Drives PloiClient against an in-process FakePloiServer and checks both the HTTP requests it
 * sends and how it reads the answers. Data-driven tests keep coroutine-returning callables
 * (Operation, Summary) in QTest columns. Each row builds a fresh server and client, and every
 * client shares the one QNetworkAccessManager member. The test wraps the returned task in Run,
 * waits, then compares the recorded requests or the outcome and value. Paging tests serve canned
 * bodies chosen by the page query parameter, and cancellation tests pass std::stop_token values
 * into client calls.
 */
#include "kit/ploi/PloiClient.h"
#include "ClientTestSupport.h"
#include "support/FakePloiServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTest>

#include <functional>

using namespace vantry;

using Operation = std::function<QCoro::Task<void>(PloiClient &)>;
using Query = QList<std::pair<QString, QString>>;
using Summary = std::function<QCoro::Task<QString>(PloiClient &)>;
// Registering both callable types as metatypes is what lets QTest::addColumn and QFETCH carry them
// as column values.
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(Summary)

namespace {

// Every client is built with this token, and everyOperationSendsItsRequest expects it back as
// "Bearer " plus its UTF-8 bytes in the Authorization header.
const QString token = QStringLiteral("tok-3f9a");

// Minimal server record with only id and name; for example, 3 gives {"id":3,"name":"web-3"}.
QJsonObject serverJSON(qint64 id)
{
    return QJsonObject { { u"id"_qs, id }, { u"name"_qs, QStringLiteral("web-%1").arg(id) } };
}

// Returns count consecutive records starting at first, so servers(51, 50) covers ids 51 to 100; a
// count of zero or less gives an empty array.
QJsonArray servers(qint64 first, qint64 count)
{
    QJsonArray list;
    for (qint64 id = first; id < first + count; ++id)
        list.append(serverJSON(id));
    return list;
}

// Awaits a typed task and throws its value away, so calls returning lists, DeployStart or QString
// all fit the single Operation signature returning Task<void>.
template<typename T> QCoro::Task<void> drop(QCoro::Task<T> task)
{
    co_await task;
}

// Serialises without whitespace so each page body is plain bytes that the fake server can return
// unchanged.
QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

class PloiClientTest : public QObject
{
    Q_OBJECT

    QNetworkAccessManager m_network;

private Q_SLOTS:
    // Each row pairs one client call with the method, path and query the server must record. List
    // calls send per_page=50 and page=1 first, while single-record and action calls send no query
    // at all.
    void everyOperationSendsItsRequest_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<Query>("query");

        const Query firstPage { { u"per_page"_qs, u"50"_qs }, { u"page"_qs, u"1"_qs } };
        QTest::newRow("servers") << Operation([](PloiClient &c) { return drop(c.servers()); }) << QByteArray("GET")
                                 << QByteArray("/api/servers") << firstPage;
        // A negative id is placed in the path as written, -5, with no check on the client side.
        QTest::newRow("sites, negative id") << Operation([](PloiClient &c) { return drop(c.sites(-5)); })
                                            << QByteArray("GET") << QByteArray("/api/servers/-5/sites") << firstPage;
        QTest::newRow("deploy") << Operation([](PloiClient &c) { return drop(c.deploy(12, 345)); })
                                << QByteArray("POST") << QByteArray("/api/servers/12/sites/345/deploy") << Query {};
        QTest::newRow("reboot") << Operation([](PloiClient &c) { return drop(c.rebootServer(12)); })
                                << QByteArray("POST") << QByteArray("/api/servers/12/restart") << Query {};
        // restartService already returns Task<void>, so it needs no drop wrapper.
        QTest::newRow("restart nginx") << Operation([](PloiClient &c) {
            return c.restartService(ServerService::nginx, 12);
        }) << QByteArray("POST") << QByteArray("/api/servers/12/services/nginx/restart")
                                       << Query {};
        // mysql, mariadb and postgresql all map to one shared database/reload path instead of a
        // per-service path; addRow names each row after the service's rawValue.
        for (auto service : { ServerService::mysql, ServerService::mariadb, ServerService::postgresql }) {
            QTest::addRow("restart %s", qPrintable(ServerService(service).rawValue()))
                << Operation([service](PloiClient &c) { return c.restartService(service, 12); }) << QByteArray("POST")
                << QByteArray("/api/servers/12/services/database/reload") << Query {};
        }
        // The limit argument is sent as per_page, with no page parameter, because this call
        // fetches a single page.
        QTest::newRow("deployments") << Operation([](PloiClient &c) { return drop(c.deployments(12, 345, 10)); })
                                     << QByteArray("GET") << QByteArray("/api/servers/12/sites/345/deployments")
                                     << Query { { u"per_page"_qs, u"10"_qs } };
        // The deployment id must be percent-encoded as one path segment: slash, question mark,
        // hash, space and percent become %2F, %3F, %23, %20 and %25, so the id cannot add
        // segments, a query or a fragment.
        QTest::newRow("deployment, id escaped as one segment")
            << Operation([](PloiClient &c) { return drop(c.deployment(12, 345, u"a/b?c#d e%"_qs)); })
            << QByteArray("GET") << QByteArray("/api/servers/12/sites/345/deployments/a%2Fb%3Fc%23d%20e%25")
            << Query {};
        QTest::newRow("log") << Operation([](PloiClient &c) { return drop(c.deployLog(12, 345, u"77"_qs)); })
                             << QByteArray("GET") << QByteArray("/api/servers/12/sites/345/deployments/77/log")
                             << Query {};
    }

    void everyOperationSendsItsRequest()
    {
        QFETCH(Operation, operation);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(Query, query);

        // The fallback answers any path with an empty data list, so every operation gets a reply
        // and finishes. Only the recorded request is checked, not whether the operation succeeded.
        FakePloiServer server;
        server.setFallback(FakePloiServer::json(200, QByteArray(R"({"data": []})")));
        PloiClient client(token, server.baseURL(), &m_network);
        Run<void> run(operation(client));
        QVERIFY(run.wait());

        // One request even for list calls, because an empty first page ends paging.
        QCOMPARE(server.requestCount(), 1);
        const FakeRequest request = server.requests().first();
        QCOMPARE(request.method, method);
        QCOMPARE(request.path, path);
        QCOMPARE(request.query, query);
        QCOMPARE(request.header("Authorization"), "Bearer " + token.toUtf8());
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        // No body is sent even for the POST actions, yet Content-Type is still application/json on
        // every request.
        QCOMPARE(request.body, QByteArray());
    }

    // Each row gives the page bodies, the expected request count and the expected number of
    // servers. meta.last_page decides when it is present, and links.next decides otherwise.
    void pagingFollowsMetaThenLinks_data()
    {
        QTest::addColumn<QList<QByteArray>>("pages"); // the last one answers every later page
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("servers");

        // Passing an Undefined value leaves out the links or meta key entirely, which is different
        // from sending null or an empty object.
        const auto page = [](const QJsonArray &data, const QJsonValue &links, const QJsonValue &meta) {
            QJsonObject object { { u"data"_qs, data } };
            if (!links.isUndefined())
                object.insert(u"links"_qs, links);
            if (!meta.isUndefined())
                object.insert(u"meta"_qs, meta);
            return compact(object);
        };
        const QJsonObject noNext { { u"next"_qs, QJsonValue::Null } };
        const QJsonObject next { { u"next"_qs, u"https://ploi.io/api/servers?page=2"_qs } };
        const auto last = [](qint64 n) { return QJsonObject { { u"last_page"_qs, n } }; };
        const QJsonValue absent(QJsonValue::Undefined);

        // last_page 3 stops the listing after page 3 even though page 3's links.next points
        // onward, giving 50 + 50 + 5 = 105 servers.
        QTest::newRow("meta wins over links") << QList { page(servers(1, 50), noNext, last(3)),
            page(servers(51, 50), noNext, last(3)), page(servers(101, 5), next, last(3)) }
                                              << 3 << 105;
        // A null next with no meta means one request and 50 servers.
        QTest::newRow("null next ends") << QList { page(servers(1, 50), noNext, absent) } << 1 << 50;
        // An empty string still counts as a next link, so page 2 is fetched. Page 2 has no links
        // and no meta, so paging stops there: 50 + 2 = 52.
        QTest::newRow("any next text goes on") << QList {
            page(servers(1, 50), QJsonObject { { u"next"_qs, u""_qs } }, absent), page(servers(51, 2), absent, absent)
        } << 2 << 52;
        // An empty meta object is treated like absent meta, so links.next leads to page 2 and page
        // 2's null next ends the listing.
        QTest::newRow("meta without last_page, links decide")
            << QList { page(servers(1, 50), next, QJsonObject {}), page(servers(51, 1), noNext, QJsonObject {}) } << 2
            << 51;
        // 101 pages of one server each, all claiming last_page 250. The client stops at 100
        // requests and 100 servers, whatever meta says.
        QList<QByteArray> manyPages;
        for (qint64 number = 1; number <= 101; ++number)
            manyPages.append(page(servers(number, 1), absent, last(250)));
        QTest::newRow("capped at 100 pages") << manyPages << 100 << 100;
        // An empty data array ends the listing after one request, even though it carries a next
        // link and last_page 5.
        QTest::newRow("empty page ends early") << QList { page(QJsonArray {}, next, last(5)) } << 1 << 0;
        // Page 1 keeps only serverJSON(1) and drops the string id and the bare 7. Page 2's only
        // element lacks an id, so no server decodes from it and the listing ends despite last_page
        // 5: 2 requests, 1 server.
        QTest::newRow("undecodable elements are dropped, none left ends early")
            << QList { page(QJsonArray { serverJSON(1), QJsonObject { { u"id"_qs, u"x"_qs } }, 7 }, absent, last(5)),
                   page(QJsonArray { QJsonObject { { u"name"_qs, u"no id"_qs } } }, absent, last(5)) }
            << 2 << 1;
    }

    void pagingFollowsMetaThenLinks()
    {
        QFETCH(QList<QByteArray>, pages);
        QFETCH(int, requests);
        QFETCH(int, servers);

        FakePloiServer server;
        // The page number defaults to 1 and is clamped to the number of bodies, so the last body
        // answers every higher page; with one body, page 2 reads index 0.
        server.on("GET", "/api/servers", [pages](const FakeRequest &request) {
            const qsizetype number = request.queryValue(u"page"_qs).value_or(u"1"_qs).toLongLong();
            return FakePloiServer::json(200, pages.at(qMin(number, pages.size()) - 1));
        });
        PloiClient client(token, server.baseURL(), &m_network);
        Run<QList<Server>> run(client.servers());
        QVERIFY(run.wait());
        QCOMPARE(outcome(run), QByteArray("ok"));

        QCOMPARE(run.value().size(), servers);
        QCOMPARE(server.requestCount(), requests);
        // Requests must go out in order, each with per_page 50 and page numbers 1, 2, 3 and so on.
        for (int i = 0; i < requests; ++i) {
            const Query expected { { u"per_page"_qs, u"50"_qs }, { u"page"_qs, QString::number(i + 1) } };
            QCOMPARE(server.requests().at(i).query, expected);
        }
        // Non-decreasing ids show that pages are joined in request order.
        for (qsizetype i = 1; i < run.value().size(); ++i)
            QVERIFY(run.value().at(i - 1).id <= run.value().at(i).id); // page order kept
    }

    void aFailingLaterPageFailsTheWholeList()
    {
        FakePloiServer server;
        const QByteArray firstPage = FakePloiServer::page(servers(1, 50), 1, 2).body;
        // enqueue queues answers per path in order: first a full page built by
        // FakePloiServer::page, then a 500.
        server.enqueue("GET", "/api/servers", FakePloiServer::json(200, firstPage));
        server.enqueue("GET", "/api/servers", FakePloiServer::json(500, QByteArray("{}")));
        PloiClient client(token, server.baseURL(), &m_network);
        Run<QList<Server>> run(client.servers());
        QVERIFY(run.wait());
        // The whole call fails with the 500 server error, so the 50 servers already read from page
        // one are not returned.
        QCOMPARE(outcome(run), describe(PloiAPIError::makeServer(500)));
    }

    // Rows choose reboot or deploy, the raw answer body, the expected message and the expected
    // deployment id. A default message replaces one that is missing, null, of the wrong type or
    // inside a non-JSON body.
    void deployAndRebootFallBackToDefaultMessages_data()
    {
        QTest::addColumn<bool>("reboot");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<std::optional<QString>>("deploymentID");

        QTest::newRow("deploy, empty body")
            << false << QByteArray() << u"Deployment queued."_qs << std::optional<QString>();
        QTest::newRow("deploy, both given") << false << QByteArray(R"({"message":"Queued!","deployment_id":"d-9"})")
                                            << u"Queued!"_qs << std::optional<QString>(u"d-9"_qs);
        QTest::newRow("deploy, id only") << false << QByteArray(R"({"message":null,"deployment_id":"d-9"})")
                                         << u"Deployment queued."_qs << std::optional<QString>(u"d-9"_qs);
        // A numeric deployment_id such as 9 is turned into the text "9".
        QTest::newRow("deploy, numeric id") << false << QByteArray(R"({"message":"Queued!","deployment_id":9})")
                                            << u"Queued!"_qs << std::optional<QString>(u"9"_qs);
        // A deployment_id that is neither string nor number is dropped, while the message is still
        // kept.
        QTest::newRow("deploy, id of another type, message kept")
            << false << QByteArray(R"({"message":"Queued!","deployment_id":true})") << u"Queued!"_qs
            << std::optional<QString>();
        // A non-string message discards the whole answer, so even the valid "d-9" id is lost and
        // the default message is used.
        QTest::newRow("deploy, message of the wrong type")
            << false << QByteArray(R"({"message":5,"deployment_id":"d-9"})") << u"Deployment queued."_qs
            << std::optional<QString>();
        QTest::newRow("deploy, not JSON")
            << false << QByteArray("<html>") << u"Deployment queued."_qs << std::optional<QString>();
        QTest::newRow("reboot, message") << true << QByteArray(R"({"message":"Rebooting now."})")
                                         << u"Rebooting now."_qs << std::optional<QString>();
        // Reboot reads only "message"; an "error" key alone still gives the default text.
        QTest::newRow("reboot, error only")
            << true << QByteArray(R"({"error":"nope"})") << u"Server is rebooting."_qs << std::optional<QString>();
        QTest::newRow("reboot, empty body")
            << true << QByteArray() << u"Server is rebooting."_qs << std::optional<QString>();
    }

    void deployAndRebootFallBackToDefaultMessages()
    {
        QFETCH(bool, reboot);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(std::optional<QString>, deploymentID);

        FakePloiServer server;
        server.setFallback(FakePloiServer::json(200, body));
        PloiClient client(token, server.baseURL(), &m_network);
        if (reboot) {
            Run<QString> run(client.rebootServer(1));
            QVERIFY(run.wait());
            QCOMPARE(run.value(), message);
        } else {
            Run<DeployStart> run(client.deploy(1, 2));
            QVERIFY(run.wait());
            // DeployStart is compared as a whole, so message and deployment id must both match.
            QCOMPARE(run.value(), (DeployStart { message, deploymentID }));
        }
    }

    void answersAreReadLeniently_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QList<QByteArray>>("pages"); // by page number; the last one answers every later page
        QTest::addColumn<Summary>("summary");
        QTest::addColumn<QString>("expected");

        // Flattens the listing into "id:name" pairs joined by commas, so one string comparison
        // checks ids, names and order together.
        const Summary serverNames = [](PloiClient &c) -> QCoro::Task<QString> {
            QCoro::Task<QList<Server>> listing = c.servers();
            const QList<Server> listed = co_await listing;
            QStringList names;
            for (const Server &server : listed)
                names.append(QString::number(server.id) + u':' + server.name);
            co_return names.join(u',');
        };
        const Summary siteDomains = [](PloiClient &c) -> QCoro::Task<QString> {
            QCoro::Task<QList<Site>> listing = c.sites(7);
            const QList<Site> sites = co_await listing;
            QStringList domains;
            for (const Site &site : sites)
                domains.append(QString::number(site.id) + u':' + site.domain);
            co_return domains.join(u',');
        };
        // Builds bodies by joining raw bytes instead of going through QJsonObject, so invalid
        // UTF-8 reaches the client unchanged.
        const auto page = [](const QByteArray &data, int lastPage) {
            return R"({"data":[)" + data + R"(],"meta":{"last_page":)" + QByteArray::number(lastPage) + "}}";
        };

        // Invalid bytes in a name come out as U+FFFD replacement characters instead of failing the
        // listing, and the valid multibyte name decodes normally.
        QTest::newRow("invalid UTF-8 in a server name")
            << QByteArray("/api/servers") << QList { page("{\"id\":1,\"name\":\"web-\xff\xfe-1\"},"
                                                         "{\"id\":2,\"name\":\"caf\xc3\xa9\"}", 1) }
            << serverNames << u"1:web-\ufffd\ufffd-1,2:caf\u00e9"_qs;
        // Servers are de-duplicated by id and the first copy wins, so "b again" on page 2 is
        // dropped while id 3 is kept.
        QTest::newRow("a server repeated on a later page is kept once, the first")
            << QByteArray("/api/servers")
            << QList { page(R"({"id":1,"name":"a"},{"id":2,"name":"b"})", 2),
                   page(R"({"id":2,"name":"b again"},{"id":3,"name":"c"})", 2) }
            << serverNames << u"1:a,2:b,3:c"_qs;
        // The single body answers every page, so page 2 holds only repeats. That page ends the
        // listing even though last_page is 100.
        QTest::newRow("a page of repeats ends the list")
            << QByteArray("/api/servers") << QList { page(R"({"id":1,"name":"a"})", 100) } << serverNames
            << u"1:a"_qs;
        // Sites follow the same first-copy-wins rule by id: 5 keeps a.test and 6 is added.
        QTest::newRow("a site repeated on a later page is kept once, the first")
            << QByteArray("/api/servers/7/sites")
            << QList { page(R"({"id":5,"server_id":7,"domain":"a.test"})", 2),
                   page(R"({"id":5,"server_id":7,"domain":"again.test"},{"id":6,"server_id":7,"domain":"b.test"})",
                       2) }
            << siteDomains << u"5:a.test,6:b.test"_qs;
        // Invalid bytes in log content also become a replacement character rather than an error.
        QTest::newRow("invalid UTF-8 in a deploy log")
            << QByteArray("/api/servers/1/sites/2/deployments/3/log")
            << QList { QByteArray("{\"data\":{\"content\":\"step \xc3\x28 failed\\n\"}}") }
            << Summary([](PloiClient &c) { return c.deployLog(1, 2, u"3"_qs); }) << u"step \ufffd( failed\n"_qs;
    }

    void answersAreReadLeniently()
    {
        QFETCH(QByteArray, path);
        QFETCH(QList<QByteArray>, pages);
        QFETCH(Summary, summary);
        QFETCH(QString, expected);

        FakePloiServer server;
        // Same page-number clamping as in pagingFollowsMetaThenLinks, applied to whichever path
        // the row names.
        server.on("GET", path, [pages](const FakeRequest &request) {
            const qsizetype number = request.queryValue(u"page"_qs).value_or(u"1"_qs).toLongLong();
            return FakePloiServer::json(200, pages.at(qMin(number, pages.size()) - 1));
        });
        PloiClient client(token, server.baseURL(), &m_network);
        Run<QString> run(summary(client));
        QVERIFY(run.wait());
        QCOMPARE(outcome(run), QByteArray("ok"));
        QCOMPARE(run.value(), expected);
    }

    void restartIgnoresTheAnswerBody()
    {
        FakePloiServer server;
        // A 202 with a non-JSON body must still succeed, because restartService never parses the
        // answer.
        server.setFallback(FakePloiServer::notJson(202));
        PloiClient client(token, server.baseURL(), &m_network);
        Run<void> run(client.restartService(ServerService::nginx, 1));
        QVERIFY(run.wait());
        QCOMPARE(outcome(run), QByteArray("ok"));
    }

    // Twelve deployments arrive for a limit of 10, with paging info attached. The client returns
    // all 12 and makes one request: it neither trims to the limit nor fetches more pages.
    void deploymentsReturnWhateverPloiSent()
    {
        FakePloiServer server;
        QJsonArray deployments;
        for (int i = 0; i < 12; ++i)
            deployments.append(QJsonObject { { u"id"_qs, i }, { u"status"_qs, u"success"_qs } });
        server.setFallback(FakePloiServer::page(deployments, 1, 3));
        PloiClient client(token, server.baseURL(), &m_network);
        Run<QList<Deployment>> run(client.deployments(1, 2, 10));
        QVERIFY(run.wait());
        QCOMPARE(run.value().size(), 12);
        QCOMPARE(server.requestCount(), 1);
    }

    // Rows give a raw body and the expected log; an empty optional means the answer is rejected as
    // an invalid response.
    void singleRecordsAndLogs_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<QString>>("log"); // none: the answer is unreadable

        const auto log = [](const QString &content) {
            return compact(QJsonObject { { u"data"_qs, QJsonObject { { u"content"_qs, content } } } });
        };
        // Colour sequences are removed, leaving the text and the newline.
        QTest::newRow("colours removed") << log(u"\x1b[1;32mdone\x1b[0m\n"_qs) << std::optional<QString>(u"done\n"_qs);
        // OSC titles ended by BEL, OSC 8 hyperlinks ended by ESC backslash, a character-set
        // selection and an SGR reset are all removed.
        QTest::newRow("title, hyperlink and character set removed")
            << log(u"\x1b]0;title\a\x1b]8;;https://example.com\x1b\\ok\x1b]8;;\x1b\\\x1b(B\x1b[m\n"_qs)
            << std::optional<QString>(u"ok\n"_qs);
        // An OSC sequence with no terminator is left untouched, together with everything after it.
        QTest::newRow("an unterminated title stays")
            << log(u"\x1b]0;title\nok"_qs) << std::optional<QString>(u"\x1b]0;title\nok"_qs);
        // A null content gives an empty log, while a number for content is rejected.
        QTest::newRow("no content") << QByteArray(R"({"data":{"content":null}})") << std::optional<QString>(u""_qs);
        QTest::newRow("content of the wrong type")
            << QByteArray(R"({"data":{"content":5}})") << std::optional<QString>();
        // content only counts when it sits inside a data object.
        QTest::newRow("no data") << QByteArray(R"({"content":"x"})") << std::optional<QString>();
        QTest::newRow("not JSON") << QByteArray("ok") << std::optional<QString>();
    }

    void singleRecordsAndLogs()
    {
        QFETCH(QByteArray, body);
        QFETCH(std::optional<QString>, log);

        FakePloiServer server;
        server.setFallback(FakePloiServer::json(200, body));
        PloiClient client(token, server.baseURL(), &m_network);
        Run<QString> run(client.deployLog(1, 2, u"3"_qs));
        QVERIFY(run.wait());
        if (log)
            QCOMPARE(run.value(), *log);
        else
            QCOMPARE(outcome(run), describe(PloiAPIError::makeInvalidResponse()));
    }

    void deploymentDecodesItsRecord()
    {
        FakePloiServer server;
        // A string id and a known status text decode into Deployment fields, with "failed"
        // becoming DeploymentStatus::failed.
        server.setFallback(FakePloiServer::json(200, QByteArray(R"({"data":{"id":"d-1","status":"failed"}})")));
        PloiClient client(token, server.baseURL(), &m_network);
        Run<Deployment> run(client.deployment(1, 2, u"d-1"_qs));
        QVERIFY(run.wait());
        QCOMPARE(outcome(run), QByteArray("ok"));
        QCOMPARE(run.value().id, u"d-1"_qs);
        QCOMPARE(run.value().status, DeploymentStatus::failed);
    }

    void deploymentIDsThatCannotBeOneSegmentAreNotSent_data()
    {
        QTest::addColumn<QString>("id");
        // Empty, "." and ".." cannot serve as a single path segment, so the client refuses them
        // before building a URL.
        QTest::newRow("empty") << QString();
        QTest::newRow("dot") << u"."_qs;
        QTest::newRow("dot dot") << u".."_qs; // would climb to servers/1/sites/2/log
    }

    void deploymentIDsThatCannotBeOneSegmentAreNotSent()
    {
        QFETCH(QString, id);
        FakePloiServer server;
        server.setFallback(FakePloiServer::json(200, QByteArray(R"({"data":{"id":"1","content":"x"}})")));
        PloiClient client(token, server.baseURL(), &m_network);
        Run<Deployment> deployment(client.deployment(1, 2, id));
        Run<QString> log(client.deployLog(1, 2, id));
        QVERIFY(deployment.wait());
        QVERIFY(log.wait());
        QCOMPARE(outcome(deployment), describe(PloiAPIError::makeInvalidResponse()));
        QCOMPARE(outcome(log), describe(PloiAPIError::makeInvalidResponse()));
        // Both calls fail with invalid response and the server records zero requests, proving the
        // check runs before any network traffic.
        QCOMPARE(server.requestCount(), 0);
    }

    void aStopRequestAbortsTheRequestInFlight()
    {
        FakePloiServer server;
        // neverAnswer keeps the request open, so the call can only end through cancellation.
        server.on("GET", "/api/servers/1/sites", FakePloiServer::neverAnswer());
        PloiClient client(token, server.baseURL(), &m_network); // the 30 s default: only the stop can end it
        std::stop_source stop;
        Run<QList<Site>> run(client.sites(1, stop.get_token()));
        // QTRY_COMPARE spins the event loop until the request reaches the server, so the stop hits
        // a request that is really in flight.
        QTRY_COMPARE(server.requestCount(), 1);
        QVERIFY(!run.done());
        stop.request_stop();
        // The 5000 ms bound shows that the stop, not a timeout, ended the call.
        QVERIFY(run.wait(5000));
        QCOMPARE(outcome(run), describe(PloiAPIError::makeTransport(u"The request was cancelled."_qs)));
    }

    // A token that was already stopped ends the call with the same cancellation error, and nothing
    // is sent.
    void aStopBeforeTheStartSendsNothing()
    {
        FakePloiServer server;
        PloiClient client(token, server.baseURL(), &m_network);
        std::stop_source stop;
        stop.request_stop();
        Run<QList<Server>> run(client.servers(stop.get_token()));
        QVERIFY(run.wait());
        QCOMPARE(outcome(run), describe(PloiAPIError::makeTransport(u"The request was cancelled."_qs)));
        QCOMPARE(server.requestCount(), 0);
    }
};

// Runs under a QCoreApplication with no GUI. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(PloiClientTest)
#include "PloiClientTest.moc"
