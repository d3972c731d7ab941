/*
 * Checks the fake HTTP server used by the client tests: how it chooses an answer for a request,
 * what it records about each request, how it slices a JSON list into pages, how its faults end a
 * transfer, and how it handles bytes that are not HTTP. Each test starts its own server on a local
 * port. It drives the server with a QNetworkAccessManager through fetch, or with a raw socket, and
 * then reads back the server's request log and counters.
 */
#include "support/FakePloiServer.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using namespace vantry;

namespace {

// The outcome of one request as fetch sees it. A default Answer (status 0, empty body, NoError)
// also stands for a request that did not finish within five seconds.
struct Answer
{
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

// Any method other than POST is sent as a GET, and a POST carries an empty body. Every request
// gets the X-Probe header that the logging test looks up. The call blocks in a nested event loop
// until the reply finishes, and the unique_ptr deletes the reply on return.
Answer fetch(QNetworkAccessManager &manager, const QUrl &url, const QByteArray &method = "GET")
{
    QNetworkRequest request(url);
    request.setRawHeader("X-Probe", "1");
    std::unique_ptr<QNetworkReply> reply(method == "POST" ? manager.post(request, QByteArray()) : manager.get(request));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    // On a time-out, the empty Answer makes the caller's comparison fail instead of letting the
    // test hang.
    if (!finished.wait(5000))
        return {};
    return { reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(), reply->error() };
}

} // namespace

class FakePloiServerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void queuedAnswersComeFirstThenTheStandingOneThenTheFallback()
    {
        FakePloiServer server;
        QNetworkAccessManager manager;
        // The standing answer is registered before the queued ones, but the queued ones are served
        // first, each once, in the order they were enqueued. Only after that does the standing one
        // apply.
        server.on("GET", "/api/servers", FakePloiServer::json(200, "standing"));
        server.enqueue("GET", "/api/servers", FakePloiServer::json(201, "first"));
        server.enqueue("GET", "/api/servers", FakePloiServer::json(202, "second"));
        const QUrl url = server.url("/api/servers");

        QCOMPARE(fetch(manager, url).body, QByteArray("first"));
        QCOMPARE(fetch(manager, url).body, QByteArray("second"));
        QCOMPARE(fetch(manager, url).body, QByteArray("standing"));
        // Both method and path select an answer. The POST to the same path and the GET to an
        // unregistered path both fall through to the 404 fallback.
        QCOMPARE(fetch(manager, url, "POST").status, 404);
        QCOMPARE(fetch(manager, server.url("/api/other")).status, 404);

        // All five requests are counted, the two 404s included. The filtered count covers only the
        // three matching GETs.
        QCOMPARE(server.requestCount(), 5);
        QCOMPARE(server.requestCount("GET", "/api/servers"), 3);
        // Sequential requests reuse one kept-alive connection.
        QCOMPARE(server.connectionsAccepted(), 1);
    }

    void logsPathQueryOrderAndHeaders()
    {
        FakePloiServer server;
        QNetworkAccessManager manager;
        // The encoded slash must stay as %2F in the logged path and not become a second path
        // separator.
        QUrl url = server.url("/api/servers/a%2Fb");
        // Duplicate names and their order are kept in queryNames. queryValue returns the decoded
        // value, so %20x comes back as a space followed by x.
        url.setQuery(QStringLiteral("z=1&a=%20x&z=2"));
        fetch(manager, url);

        const FakeRequest request = server.requests().value(0);
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, QByteArray("/api/servers/a%2Fb"));
        QCOMPARE(request.queryNames(), (QStringList { u"z"_qs, u"a"_qs, u"z"_qs }));
        QCOMPARE(request.queryValue(u"a"_qs), u" x"_qs);
        // Header lookup ignores case, so the X-Probe set by fetch is found as x-probe. A header
        // that was never sent gives nullopt, not an empty array.
        QCOMPARE(request.header("x-probe"), QByteArray("1"));
        QCOMPARE(request.header("Authorization"), std::nullopt);
    }

    void pagedHandlerServesSlicesByQuery()
    {
        FakePloiServer server;
        QNetworkAccessManager manager;
        QJsonArray items;
        for (int i = 1; i <= 5; ++i)
            items.append(QJsonObject { { u"id"_qs, i } });
        // With five items, per_page=2 and page=3 ask for items 5 and 6. Only item 5 exists, so the
        // page holds one element, last_page is ceil(5 / 2) = 3, and next is null.
        server.on("GET", "/api/list", FakePloiServer::paged(items));
        QUrl url = server.url("/api/list");
        url.setQuery(QStringLiteral("per_page=2&page=3"));

        const QJsonObject page = QJsonDocument::fromJson(fetch(manager, url).body).object();
        QCOMPARE(page.value(u"data"_qs).toArray(), (QJsonArray { QJsonObject { { u"id"_qs, 5 } } }));
        QCOMPARE(page.value(u"meta"_qs).toObject().value(u"last_page"_qs).toInt(), 3);
        QVERIFY(page.value(u"links"_qs).toObject().value(u"next"_qs).isNull());
    }

    void faultsFailTheTransfer()
    {
        FakePloiServer server;
        QNetworkAccessManager manager;
        // closeMidBody and closeWithoutAnswer both drop the connection, and Qt reports each as
        // RemoteHostClosedError.
        server.on("GET", "/api/cut", FakePloiServer::closeMidBody());
        server.on("GET", "/api/gone", FakePloiServer::empty(200).withFault(FakeResponse::Fault::closeWithoutAnswer));
        QCOMPARE(fetch(manager, server.url("/api/cut")).error, QNetworkReply::RemoteHostClosedError);
        QCOMPARE(fetch(manager, server.url("/api/gone")).error, QNetworkReply::RemoteHostClosedError);
    }

    void garbageGetsABadRequestAndTheConnectionCloses()
    {
        FakePloiServer server;
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.port());
        QVERIFY(socket.waitForConnected(5000));
        // Bytes that do not form an HTTP request line.
        socket.write("\x16\x03\x01\x02\x00");
        // The server must reply with a 400 and then close the connection itself; reaching
        // UnconnectedState shows the close. A request that could not be parsed is not counted.
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 5000);
        QVERIFY(socket.readAll().startsWith("HTTP/1.1 400 "));
        QCOMPARE(server.requestCount(), 0);
    }
};

QTEST_GUILESS_MAIN(FakePloiServerTest)
#include "FakePloiServerTest.moc"
