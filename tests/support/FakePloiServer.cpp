/*
 * Serves scripted HTTP/1.1 answers to a client under test on a loopback port chosen by the system,
 * all on the calling thread's event loop. Bytes from each socket go into that connection's buffer.
 * process parses one complete request at a time, logs it, emits requestReceived, picks an answer
 * through answerFor and hands it to deliver, either at once or at a timerfd deadline. deliver
 * writes the head and body, applying any fault or trickle, and then finish clears the connection's
 * busy flag and parses the next buffered request. The busy flag is what keeps answers on one
 * connection in request order.
 */
#include "FakePloiServer.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/timerfd.h>
#include <unistd.h>

namespace vantry {

namespace {

// Generous bounds so a garbage stream cannot make a test hang or eat memory.
constexpr qsizetype maxHeadBytes = 64 * 1024;
// A head that reaches 64 KiB without its blank line, or a Content-Length above 16 MiB, both end in
// a 400 and a closed connection.
constexpr qsizetype maxBodyBytes = 16 * 1024 * 1024;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 422: return "Unprocessable Content";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// HTTP forbids a body on 1xx, 204 and 304 answers, so deliver drops any scripted body for them and
// declares Content-Length 0.
bool hasBody(int status)
{
    return !(status == 204 || status == 304 || (status >= 100 && status < 200));
}

// Splits on '&', then on the first '=' only: "a=b=c" gives ("a", "b=c"), and "flag" gives ("flag",
// ""). fromPercentEncoding decodes only %XX escapes, so a '+' stays a plus.
QList<std::pair<QString, QString>> parseQuery(const QByteArray &query)
{
    QList<std::pair<QString, QString>> items;
    // Without this check, splitting an empty query would yield one empty part and thus a ("", "")
    // item.
    if (query.isEmpty())
        return items;
    for (const QByteArray &part : query.split('&')) {
        const qsizetype eq = part.indexOf('=');
        const QByteArray name = eq < 0 ? part : part.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : part.mid(eq + 1);
        items.append({ QUrl::fromPercentEncoding(name), QUrl::fromPercentEncoding(value) });
    }
    return items;
}

// Runs `then` once, `ns` nanoseconds from now, unless `context` goes first. A timerfd wakes the event loop at
// the deadline itself, where a QTimer would round up to whole milliseconds and skew the latency benchmarks.
void startDeadline(QObject *context, qint64 ns, std::function<void()> then)
{
    // The fd is never read: the notifier is disabled and deleted on its first wake, so the fd's
    // lasting readiness cannot fire it twice.
    const int fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0)
        qFatal("FakePloiServer: timerfd_create failed");
    // it_interval stays zero, so the timer fires once; 1500000000 ns becomes 1 s plus 500000000
    // ns. Callers pass only positive delays, because a zero it_value would disarm the timer.
    itimerspec spec {};
    spec.it_value.tv_sec = ns / 1000000000;
    spec.it_value.tv_nsec = ns % 1000000000;
    timerfd_settime(fd, 0, &spec, nullptr);
    // Parented to context, the notifier dies with it and `then` never runs; the destroyed hook
    // closes the fd in both cases.
    auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read, context);
    QObject::connect(notifier, &QObject::destroyed, [fd] { ::close(fd); });
    // Disabling comes before deleteLater, so a second activation cannot slip in before deletion.
    // The notifier stays alive while `then` runs.
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, then = std::move(then)] {
        notifier->setEnabled(false);
        notifier->deleteLater();
        then();
    });
}

} // namespace

// A linear scan where the first match wins, so a repeated header yields its first value. Names
// compare case-insensitively.
std::optional<QByteArray> FakeRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

// An exact, case-sensitive match where the first occurrence wins: with "page=1&page=2" the value
// is "1".
std::optional<QString> FakeRequest::queryValue(const QString &name) const
{
    for (const auto &[key, value] : query) {
        if (key == name)
            return value;
    }
    return std::nullopt;
}

QStringList FakeRequest::queryNames() const
{
    QStringList names;
    for (const auto &item : query)
        names.append(item.first);
    return names;
}

// Each with… call returns a changed copy, so one helper result can be refined in several ways, and
// calls can be chained.
FakeResponse FakeResponse::withHeader(const QByteArray &name, const QByteArray &value) const
{
    FakeResponse copy = *this;
    copy.headers.append({ name, value });
    return copy;
}

FakeResponse FakeResponse::withLatency(int ms) const
{
    FakeResponse copy = *this;
    copy.latencyMs = ms;
    return copy;
}

FakeResponse FakeResponse::withFault(Fault f) const
{
    FakeResponse copy = *this;
    copy.fault = f;
    return copy;
}

FakeResponse FakeResponse::withTrickle(int msPerByte) const
{
    FakeResponse copy = *this;
    copy.trickleMs = msPerByte;
    return copy;
}

FakeResponse FakeResponse::withoutLength() const
{
    FakeResponse copy = *this;
    copy.declaresLength = false;
    return copy;
}

// Port 0 lets the system pick a free port, which port() then reports. A failed listen aborts the
// test run.
FakePloiServer::FakePloiServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
    , m_fallback(json(404, QByteArray(R"({"message":"Not found."})")))
{
    // Lets a test open many connections at once before accept drains them.
    m_server->setMaxPendingConnections(1000);
    connect(m_server, &QTcpServer::newConnection, this, &FakePloiServer::accept);
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        qFatal("FakePloiServer: cannot listen on 127.0.0.1: %s", qPrintable(m_server->errorString()));
}

// Cutting the signals first keeps abort() from running the disconnected handler, which would
// schedule a deleteLater for a socket deleted right here.
FakePloiServer::~FakePloiServer()
{
    for (QTcpSocket *socket : m_connections.keys()) {
        socket->disconnect(this);
        socket->abort();
        delete socket;
    }
}

quint16 FakePloiServer::port() const
{
    return m_server->serverPort();
}

QUrl FakePloiServer::baseURL() const
{
    return url("/api/");
}

QUrl FakePloiServer::url(const QByteArray &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()) + QString::fromLatin1(path));
}

// "GET /api/servers" and "GET /api/servers/" are different keys, and the query never takes part.
QByteArray FakePloiServer::routeKey(const QByteArray &method, const QByteArray &path)
{
    return method + ' ' + path;
}

// Replaces any handler and keeps the route's queue. m_routes[] creates the route if needed.
void FakePloiServer::on(const QByteArray &method, const QByteArray &path, FakeResponse answer)
{
    Route &route = m_routes[routeKey(method, path)];
    route.standing = std::move(answer);
    route.handler = nullptr;
}

// Drops any standing answer, so answerFor finds at most one of the two.
void FakePloiServer::on(const QByteArray &method, const QByteArray &path, Handler handler)
{
    Route &route = m_routes[routeKey(method, path)];
    route.standing.reset();
    route.handler = std::move(handler);
}

// A route that has only a queue falls back to m_fallback once the queue is used up.
void FakePloiServer::enqueue(const QByteArray &method, const QByteArray &path, FakeResponse answer)
{
    m_routes[routeKey(method, path)].queue.push_back(std::move(answer));
}

void FakePloiServer::setFallback(FakeResponse answer)
{
    m_fallback = std::move(answer);
}

// Resets the fallback to the default 404; m_requests is untouched.
void FakePloiServer::clearRoutes()
{
    m_routes.clear();
    m_fallback = json(404, QByteArray(R"({"message":"Not found."})"));
}

void FakePloiServer::setLatency(int ms)
{
    m_latencyMs = ms;
}

FakeResponse FakePloiServer::json(int status, const QByteArray &body)
{
    return FakeResponse { .status = status, .headers = { { "Content-Type", "application/json" } }, .body = body };
}

FakeResponse FakePloiServer::json(int status, const QJsonObject &body)
{
    return json(status, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

FakeResponse FakePloiServer::text(int status, const QByteArray &body, const QByteArray &contentType)
{
    return FakeResponse { .status = status, .headers = { { "Content-Type", contentType } }, .body = body };
}

FakeResponse FakePloiServer::empty(int status)
{
    return FakeResponse { .status = status };
}

// page(data, 2, 3) gives next "…?page=3"; page(data, 3, 3) gives next null.
FakeResponse FakePloiServer::page(const QJsonArray &data, qint64 currentPage, qint64 lastPage)
{
    const QJsonValue next = currentPage < lastPage
        ? QJsonValue(QStringLiteral("https://ploi.io/api/next?page=%1").arg(currentPage + 1))
        : QJsonValue(QJsonValue::Null);
    return json(200,
        QJsonObject { { QStringLiteral("data"), data },
            { QStringLiteral("links"), QJsonObject { { QStringLiteral("next"), next } } },
            { QStringLiteral("meta"),
                QJsonObject {
                    { QStringLiteral("current_page"), currentPage }, { QStringLiteral("last_page"), lastPage } } } });
}

// Bad or missing numbers are read as 0 and then clamped to 1. With 120 items and per_page=50,
// lastPage = (120+49)/50 = 3 and page 3 holds indices 100–119. Page 4 holds no data and reports
// current_page 4, last_page 3 and a null next link.
FakePloiServer::Handler FakePloiServer::paged(QJsonArray items)
{
    return [items = std::move(items)](const FakeRequest &request) {
        const qint64 perPage
            = qMax(1ll, request.queryValue(QStringLiteral("per_page")).value_or(QStringLiteral("50")).toLongLong());
        const qint64 number
            = qMax(1ll, request.queryValue(QStringLiteral("page")).value_or(QStringLiteral("1")).toLongLong());
        const qint64 lastPage = qMax(1ll, (qint64(items.size()) + perPage - 1) / perPage);
        QJsonArray slice;
        for (qint64 i = (number - 1) * perPage; i < qMin(qint64(items.size()), number * perPage); ++i)
            slice.append(items.at(i));
        return page(slice, number, lastPage);
    };
}

FakeResponse FakePloiServer::redirect(int status, const QUrl &location)
{
    return empty(status).withHeader("Location", location.toEncoded());
}

// The body stops after '[', so any JSON parser fails on it.
FakeResponse FakePloiServer::malformedJson(int status)
{
    return json(status, QByteArray(R"({"data": [)"));
}

FakeResponse FakePloiServer::notJson(int status)
{
    return text(status, QByteArray("<html><body>Hello</body></html>"), "text/html");
}

// deliver sends the full Content-Length but only the first half of the body, rounded down.
FakeResponse FakePloiServer::closeMidBody()
{
    return json(200, QByteArray(R"({"data": [{"id": 1, "name": "cut-off"}]})"))
        .withFault(FakeResponse::Fault::closeMidBody);
}

// process returns before delivering and leaves busy set, so later requests on that connection are
// buffered but never answered.
FakeResponse FakePloiServer::neverAnswer()
{
    return empty(200).withFault(FakeResponse::Fault::neverAnswer);
}

// Exact method and path match, in arrival order, over everything logged since construction or
// clearRequests.
QList<FakeRequest> FakePloiServer::requests(const QByteArray &method, const QByteArray &path) const
{
    QList<FakeRequest> matching;
    for (const FakeRequest &request : m_requests) {
        if (request.method == method && request.path == path)
            matching.append(request);
    }
    return matching;
}

int FakePloiServer::requestCount(const QByteArray &method, const QByteArray &path) const
{
    return int(requests(method, path).size());
}

// Drains every pending connection in one signal. Ids count from 1. The direct process call handles
// bytes that arrived before readyRead was connected.
void FakePloiServer::accept()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_connections.insert(socket, Connection { .socket = socket, .id = ++m_connectionsAccepted });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { process(socket); });
        // Once the entry is gone, a pending deliver or trickle step finds no connection and stops.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_connections.remove(socket);
            socket->deleteLater();
        });
        process(socket);
    }
}

void FakePloiServer::process(QTcpSocket *socket)
{
    // Ignores a socket whose disconnected handler has already run.
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    Connection &connection = *it;
    // Reads even while busy, so pipelined requests wait in the buffer until finish resumes
    // parsing.
    connection.buffer += socket->readAll();
    if (connection.busy || connection.buffer.isEmpty())
        return;

    // The busy flag set here is never cleared, so nothing after the bad bytes is parsed;
    // closeAfter makes deliver close the connection.
    const auto reject = [this, socket, &connection] {
        connection.busy = true;
        deliver(socket, text(400, "Bad request"), true);
    };
    // A request line starts with a method in capitals; anything else (a TLS ClientHello) is refused at once.
    const char first = connection.buffer.at(0);
    if (first < 'A' || first > 'Z')
        return reject();
    // The head is parsed again on each readyRead until the whole body has arrived.
    const qsizetype headEnd = connection.buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        if (connection.buffer.size() > maxHeadBytes)
            reject();
        return;
    }
    // Lines keep their trailing '\r', which the trimmed() calls below remove.
    const QList<QByteArray> lines = connection.buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    // "GET /api/servers HTTP/1.1" splits into three parts; a target with a space in it, or a
    // missing version, does not.
    if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/1."))
        return reject();

    FakeRequest request;
    request.method = requestLine.at(0);
    request.connection = connection.id;
    const QByteArray target = requestLine.at(1);
    const qsizetype question = target.indexOf('?');
    request.path = question < 0 ? target : target.left(question);
    request.query = parseQuery(question < 0 ? QByteArray() : target.mid(question + 1));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        // A line with no colon, or with a colon first, ends in a 400.
        if (colon <= 0)
            return reject();
        request.headers.append({ lines.at(i).left(colon).trimmed(), lines.at(i).mid(colon + 1).trimmed() });
    }
    // Chunked bodies are not parsed, so any Transfer-Encoding is refused rather than read as a
    // request with no body.
    if (request.header("Transfer-Encoding"))
        return reject();
    bool lengthOK = true;
    // A missing Content-Length counts as 0; "abc" fails the conversion and is refused.
    const qsizetype length = request.header("Content-Length").value_or("0").toLongLong(&lengthOK);
    if (!lengthOK || length < 0 || length > maxBodyBytes)
        return reject();
    if (connection.buffer.size() < headEnd + 4 + length)
        return;
    request.body = connection.buffer.mid(headEnd + 4, length);
    // Removes exactly this request and leaves any pipelined next one in the buffer.
    connection.buffer.remove(0, headEnd + 4 + length);
    connection.busy = true;

    const bool closeAfter
        = request.header("Connection").value_or(QByteArray()).compare("close", Qt::CaseInsensitive) == 0
        || requestLine.at(2) == "HTTP/1.0";
    // Started before the signal and the answer lookup, so time spent in slots and handlers counts
    // toward the latency.
    QElapsedTimer sinceArrival;
    sinceArrival.start();
    m_requests.append(request);
    Q_EMIT requestReceived(request);
    const FakeResponse answer = answerFor(request);
    if (answer.fault == FakeResponse::Fault::neverAnswer)
        return;
    // Latency counts from the request's arrival, so building the answer is not added on top.
    const qint64 delayNs = (m_latencyMs + answer.latencyMs) * 1000000ll - sinceArrival.nsecsElapsed();
    if (delayNs <= 0)
        return deliver(socket, answer, closeAfter);
    // The deadline is tied to the socket, so a deleted socket cancels it.
    startDeadline(socket, delayNs, [this, socket, answer, closeAfter] { deliver(socket, answer, closeAfter); });
}

// Queued one-shots come first and are consumed. A route with neither a handler nor a standing
// answer falls to m_fallback.
FakeResponse FakePloiServer::answerFor(const FakeRequest &request)
{
    auto it = m_routes.find(routeKey(request.method, request.path));
    if (it == m_routes.end())
        return m_fallback;
    Route &route = *it;
    if (!route.queue.empty()) {
        FakeResponse answer = std::move(route.queue.front());
        route.queue.pop_front();
        return answer;
    }
    if (route.handler)
        return route.handler(request);
    if (route.standing)
        return *route.standing;
    return m_fallback;
}

void FakePloiServer::deliver(QTcpSocket *socket, const FakeResponse &answer, bool closeAfter)
{
    // Covers a socket that disconnected while its latency or trickle was pending.
    if (!m_connections.contains(socket))
        return;
    // Leaves busy set, so the connection handles nothing more before it closes.
    if (answer.fault == FakeResponse::Fault::closeWithoutAnswer) {
        socket->disconnectFromHost();
        return;
    }
    const QByteArray body = hasBody(answer.status) ? answer.body : QByteArray();
    // Without a Content-Length, only the close marks where the body ends.
    closeAfter = closeAfter || !answer.declaresLength;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
    if (answer.declaresLength)
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    // Scripted headers follow and are not merged, so a scripted Content-Length or Connection line
    // is sent in addition.
    head += closeAfter ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    for (const auto &[name, value] : answer.headers)
        head += name + ": " + value + "\r\n";
    head += "\r\n";

    if (answer.fault == FakeResponse::Fault::closeMidBody) {
        // A 41-byte body sends 20 bytes. disconnectFromHost waits for pending writes to flush
        // before closing.
        socket->write(head + body.left(body.size() / 2));
        socket->disconnectFromHost();
        return;
    }
    if (answer.trickleMs > 0) {
        socket->write(head);
        return trickle(socket, body, 0, answer.trickleMs, closeAfter);
    }
    socket->write(head + body);
    finish(socket, closeAfter);
}

// Each step writes one byte and schedules the next, so a 10-byte body at 5 ms per byte takes about
// 50 ms. An empty body finishes at once. The socket context cancels the timer if the socket is
// deleted.
void FakePloiServer::trickle(QTcpSocket *socket, QByteArray body, qsizetype sent, int msPerByte, bool closeAfter)
{
    if (sent == body.size())
        return finish(socket, closeAfter);
    QTimer::singleShot(msPerByte, socket, [=, this] {
        if (!m_connections.contains(socket))
            return;
        socket->write(body.mid(sent, 1));
        trickle(socket, body, sent + 1, msPerByte, closeAfter);
    });
}

// Closing leaves busy set, so no further request is parsed. Otherwise, clearing busy lets a
// buffered pipelined request be answered next, in order.
void FakePloiServer::finish(QTcpSocket *socket, bool closeAfter)
{
    if (closeAfter) {
        socket->disconnectFromHost();
        return;
    }
    m_connections[socket].busy = false;
    if (!m_connections[socket].buffer.isEmpty() || socket->bytesAvailable() > 0)
        process(socket);
}

} // namespace vantry
