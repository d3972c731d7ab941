#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <deque>
#include <functional>
#include <optional>
#include <utility>

class QTcpServer;
class QTcpSocket;

namespace vantry {

/// One request as the fake server received it.
struct FakeRequest
{
    QByteArray method;
    /// The path as sent, still percent-encoded and without the query: "/api/servers/12/sites".
    QByteArray path;
    /// The query items, percent-decoded, in the order sent.
    QList<std::pair<QString, QString>> query;
    /// The headers as sent, in order.
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    /// Which accepted connection carried it (1 for the first).
    int connection = 0;

    /// The first header of that name (case-insensitive), or none.
    std::optional<QByteArray> header(const QByteArray &name) const;
    /// The first query value of that name, or none.
    std::optional<QString> queryValue(const QString &name) const;
    /// The query names in the order sent, e.g. {"per_page", "page"}.
    QStringList queryNames() const;
};

/// One scripted answer. Build them with the FakePloiServer helpers and refine with the with… calls.
struct FakeResponse
{
    enum class Fault {
        none,
        closeMidBody, ///< sends the headers and half the body, then closes the connection
        neverAnswer, ///< keeps the connection open and never answers
        closeWithoutAnswer, ///< closes the connection without a byte
    };

    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int latencyMs = 0;
    Fault fault = Fault::none;
    /// When above 0, the body follows the head one byte every so many milliseconds.
    int trickleMs = 0;
    /// When false, no Content-Length is sent and the body ends as the server closes the connection.
    bool declaresLength = true;

    FakeResponse withHeader(const QByteArray &name, const QByteArray &value) const;
    FakeResponse withLatency(int ms) const;
    FakeResponse withFault(Fault f) const;
    FakeResponse withTrickle(int msPerByte) const;
    FakeResponse withoutLength() const;
};

/**
 * A scriptable stand-in for Ploi's API: HTTP/1.1 with keep-alive on 127.0.0.1 at a random port,
 * Content-Length bodies only, everything on the calling thread's event loop.
 *
 *     FakePloiServer server;
 *     server.on("GET", "/api/servers", FakePloiServer::page(servers));          // every GET /api/servers
 *     server.enqueue("GET", "/api/servers", FakePloiServer::json(429, "{}")
 *                                                .withHeader("Retry-After", "30")); // the next one only
 *     server.on("GET", "/api/servers/1/sites", FakePloiServer::paged(sites));   // serves ?per_page=&page=
 *     server.on("POST", "/api/servers/1/restart", [](const FakeRequest &r) { return …; });
 *     PloiClient client(token, server.baseURL(), &manager);
 *     …
 *     QCOMPARE(server.requestCount("GET", "/api/servers"), 1);
 *
 * An answer is chosen by exact method and path (the path as sent, without the query): first the route's
 * queue of one-shot answers (FIFO), then its standing answer or handler, then the fallback (404 with
 * {"message":"Not found."} until setFallback changes it). Latency is delivered by timers, never by sleeping,
 * counting from the request's arrival; answers on one connection go out in the order the requests came.
 * Faults: closeMidBody(), neverAnswer(), FakeResponse::Fault::closeWithoutAnswer, malformedJson(), notJson(); a body
 * can also be trickled (withTrickle) or delimited by closing the connection (withoutLength).
 * Unparsable requests (a TLS handshake sent to this plain server, say) get a 400 and the connection closes.
 */
class FakePloiServer : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<FakeResponse(const FakeRequest &)>;

    explicit FakePloiServer(QObject *parent = nullptr);
    ~FakePloiServer() override;

    quint16 port() const;
    /// http://127.0.0.1:<port>/api/ — the API root to hand to a client.
    QUrl baseURL() const;
    /// http://127.0.0.1:<port> followed by an absolute path such as "/api/servers".
    QUrl url(const QByteArray &path) const;

    /// The standing answer of a route, given to every request that finds the route's queue empty.
    void on(const QByteArray &method, const QByteArray &path, FakeResponse answer);
    /// A route answered by a callback, which sees the request (query included).
    void on(const QByteArray &method, const QByteArray &path, Handler handler);
    /// A one-shot answer, used before the standing one; several queue up in order.
    void enqueue(const QByteArray &method, const QByteArray &path, FakeResponse answer);
    /// The answer for requests that match no route.
    void setFallback(FakeResponse answer);
    /// Forgets every route, queue and fallback (the request log stays).
    void clearRoutes();
    /// Latency added to every answer, on top of the answer's own.
    void setLatency(int ms);

    /// A JSON answer with Content-Type application/json.
    static FakeResponse json(int status, const QByteArray &body);
    static FakeResponse json(int status, const QJsonObject &body);
    static FakeResponse text(int status, const QByteArray &body, const QByteArray &contentType = "text/plain");
    static FakeResponse empty(int status);
    /// A 200 Ploi page: {"data": […], "links": {"next": …}, "meta": {"current_page": …, "last_page": …}}.
    static FakeResponse page(const QJsonArray &data, qint64 currentPage = 1, qint64 lastPage = 1);
    /// A handler that pages through all items by the request's "per_page" (default 50) and "page" (default 1).
    static Handler paged(QJsonArray items);
    static FakeResponse redirect(int status, const QUrl &location);
    /// 200 with a truncated JSON body: `{"data": [`.
    static FakeResponse malformedJson(int status = 200);
    /// 200 with an HTML body.
    static FakeResponse notJson(int status = 200);
    static FakeResponse closeMidBody();
    static FakeResponse neverAnswer();

    QList<FakeRequest> requests() const { return m_requests; }
    QList<FakeRequest> requests(const QByteArray &method, const QByteArray &path) const;
    int requestCount() const { return int(m_requests.size()); }
    int requestCount(const QByteArray &method, const QByteArray &path) const;
    void clearRequests() { m_requests.clear(); }
    /// Every TCP connection accepted since construction.
    int connectionsAccepted() const { return m_connectionsAccepted; }
    int openConnections() const { return int(m_connections.size()); }

Q_SIGNALS:
    /// Emitted for each complete request before its answer is chosen, so a slot may still change the routes.
    void requestReceived(const vantry::FakeRequest &request);

private:
    struct Connection
    {
        QTcpSocket *socket = nullptr;
        int id = 0;
        QByteArray buffer;
        bool busy = false;
    };
    struct Route
    {
        std::deque<FakeResponse> queue;
        std::optional<FakeResponse> standing;
        Handler handler;
    };

    void accept();
    void process(QTcpSocket *socket);
    FakeResponse answerFor(const FakeRequest &request);
    void deliver(QTcpSocket *socket, const FakeResponse &answer, bool closeAfter);
    void trickle(QTcpSocket *socket, QByteArray body, qsizetype sent, int msPerByte, bool closeAfter);
    void finish(QTcpSocket *socket, bool closeAfter);
    static QByteArray routeKey(const QByteArray &method, const QByteArray &path);

    QTcpServer *m_server = nullptr;
    QHash<QTcpSocket *, Connection> m_connections;
    QHash<QByteArray, Route> m_routes;
    FakeResponse m_fallback;
    QList<FakeRequest> m_requests;
    int m_latencyMs = 0;
    int m_connectionsAccepted = 0;
};

} // namespace vantry
