#include "kit/ploi/PloiClient.h"

#include "kit/ploi/ApiToken.h"
#include "kit/ploi/Page.h"
#include "kit/ploi/PloiAPIError.h"
#include "kit/ploi/PloiDashboard.h"
#include "kit/ploi/ResponseRecords.h"
#include "kit/ploi/TerminalEscapes.h"

#include <QCoroNetworkReply>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <QUrlQuery>

#include <cmath>
#include <memory>

namespace vantry {

namespace {

Q_LOGGING_CATEGORY(lcApi, "vantry.api")

constexpr qint64 pageSize = 50;
constexpr qint64 maxPages = 100;
// How much of a body Qt may hold before it is read.
constexpr qint64 readBufferBytes = 1024 * 1024;

QString decimal(qint64 value)
{
    return QString::number(value);
}

// One path segment: "/", "?", "#" and the like are escaped so an id can never change the path. Empty and dot
// segments cannot be escaped (Qt removes dot segments before sending), so such an id is refused as unreadable.
QString deploymentSegment(const QString &deploymentID)
{
    if (deploymentID.isEmpty() || deploymentID == u"." || deploymentID == u"..")
        throw PloiAPIError::makeInvalidResponse();
    return QString::fromLatin1(QUrl::toPercentEncoding(deploymentID));
}

QString cancelledMessage()
{
    return QStringLiteral("The request was cancelled.");
}

QString timedOutMessage()
{
    return QStringLiteral("The request timed out.");
}

QString cutShortMessage()
{
    return QStringLiteral("The connection closed before Ploi's whole response arrived.");
}

QString tooLargeMessage(qint64 maxBodyBytes)
{
    return QStringLiteral("Ploi's response is too large to read (over %1 MiB).")
        .arg(double(maxBodyBytes) / (1024 * 1024), 0, 'g', 3);
}

QString sitePath(qint64 serverID, qint64 siteID)
{
    return QStringLiteral("servers/") + decimal(serverID) + QStringLiteral("/sites/") + decimal(siteID);
}

// The reply is ours alone: cut every connection first, so aborting an unfinished transfer (when the awaiting
// coroutine is destroyed early) cannot resume anything.
struct ReplyDeleter
{
    void operator()(QNetworkReply *reply) const
    {
        QObject::disconnect(reply, nullptr, nullptr, nullptr);
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
    }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

// Errors Qt reports for an answer that arrived complete with a status outside 2xx. Qt takes a 407 for a proxy's
// even without a proxy; from Ploi it is a status like any other.
bool isHTTPStatusError(QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::NoError || error == QNetworkReply::ProtocolInvalidOperationError
        || error == QNetworkReply::ProxyAuthenticationRequiredError
        || (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

PloiAPIError errorForStatus(int status, const QByteArray &body, const QByteArray &retryAfter)
{
    std::optional<QString> message;
    if (const auto decoded = MessageResponse::decode(body))
        message = decoded->error ? decoded->error : decoded->message;
    switch (status) {
    case 422: return PloiAPIError::makeRejected(message);
    case 403: return PloiAPIError::makeForbidden(message);
    case 401: return PloiAPIError::makeUnauthorized();
    case 503: return PloiAPIError::makeMaintenance();
    case 429: return PloiAPIError::makeRateLimited(PloiClient::parseRetryAfter(retryAfter));
    default: return PloiAPIError::makeServer(status);
    }
}

} // namespace

PloiClient::PloiClient(QString token, QUrl baseURL, QNetworkAccessManager *network,
    std::chrono::milliseconds transferTimeout, std::chrono::milliseconds requestDeadline, qint64 maxBodyBytes)
    : m_endpoint { std::move(token), std::move(baseURL), network, transferTimeout, requestDeadline, maxBodyBytes }
{
}

const QUrl &PloiClient::defaultBaseURL()
{
    static const QUrl url = PloiDashboard::home().resolved(QUrl(QStringLiteral("/api/")));
    return url;
}

std::optional<double> PloiClient::parseRetryAfter(const QByteArray &value)
{
    // Seconds as a plain decimal number ("30", "1.5", "2e1"); no white space, no HTTP date. A negative value, or one
    // that is not finite or lies beyond the signed 64-bit range of seconds, can neither be shown as a wait nor used
    // as a pause, so it counts as no delay at all, like a missing header.
    static const QRegularExpression number(QStringLiteral(R"(\A[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?\z)"));
    const QString text = QString::fromLatin1(value);
    if (!number.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds < 0 || seconds >= 9223372036854775808.0)
        return std::nullopt;
    return seconds;
}

QUrl PloiClient::makeURL(const QUrl &baseURL, const QString &encodedPath, const Query &query)
{
    // Appended below the base's last "/", as a relative reference would be, but without resolving dot segments.
    QUrl url = baseURL;
    const QString basePath = baseURL.path(QUrl::FullyEncoded);
    url.setPath(basePath.left(basePath.lastIndexOf(u'/') + 1) + encodedPath, QUrl::TolerantMode);
    if (query.isEmpty()) {
        url.setQuery(QString());
    } else {
        QUrlQuery items;
        for (const auto &[name, value] : query)
            items.addQueryItem(name, value);
        url.setQuery(items);
    }
    return url;
}

QCoro::Task<QByteArray> PloiClient::send(
    Endpoint endpoint, QByteArray method, QString encodedPath, Query query, std::stop_token stop)
{
    if (stop.stop_requested())
        throw PloiAPIError::makeTransport(cancelledMessage());
    if (!ApiToken::isSendable(endpoint.token))
        throw ApiToken::unsendableError();

    QNetworkRequest request(makeURL(endpoint.baseURL, encodedPath, query));
    request.setRawHeader("Authorization", "Bearer " + endpoint.token.toUtf8());
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Content-Type", "application/json");
    request.setTransferTimeout(int(endpoint.transferTimeout.count()));
    // The bearer token must never follow a redirect to another host, scheme or port.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);

    ReplyPtr reply(method == "POST" ? endpoint.network->post(request, QByteArray()) : endpoint.network->get(request));
    // Without a limit Qt's HTTP thread reads as fast as the socket fills and holds back readyRead while it does, so
    // a body without a declared length would be buffered whole before it could be counted. Qt passes the limit on
    // only once the transfer has started, which for a POST is one turn of the event loop later: set it now and then.
    reply->setReadBufferSize(readBufferBytes);
    QMetaObject::invokeMethod(
        reply.get(), [raw = reply.get()] { raw->setReadBufferSize(readBufferBytes); }, Qt::QueuedConnection);

    QByteArray body;
    bool tooLarge = false;
    bool deadlinePassed = false;
    {
        // Every abort is queued, so nothing that aborts (the caller's request_stop, a timer, a signal of the reply)
        // runs this coroutine to its end re-entrantly.
        QNetworkReply *raw = reply.get();
        const auto abortSoon = [raw] { QMetaObject::invokeMethod(raw, &QNetworkReply::abort, Qt::QueuedConnection); };
        std::stop_callback abortOnStop(stop, abortSoon);

        // The transfer timeout counts only silence; a body trickled byte by byte would hold the request forever.
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, raw, [&deadlinePassed, abortSoon] {
            deadlinePassed = true;
            abortSoon();
        });
        deadline.start(endpoint.requestDeadline);

        // The body is taken as it arrives and refused once it is known to be too large: by its declared length
        // before the first byte, or by the bytes counted so far.
        const auto refuse = [&tooLarge, abortSoon] {
            tooLarge = true;
            abortSoon();
        };
        QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [&, raw] {
            if (raw->header(QNetworkRequest::ContentLengthHeader).toLongLong() > endpoint.maxBodyBytes)
                refuse();
        });
        const auto take = [&, raw] {
            // An aborted reply is closed and may not be read; a refused one is left unread until its abort.
            if (tooLarge || !raw->isOpen())
                return;
            // Never more than is there; one byte over the cap tells. The buffer grows by doubling up to the cap, so
            // a large body is neither copied over and over nor held twice.
            const qint64 wanted = qMin(raw->bytesAvailable(), endpoint.maxBodyBytes - body.size() + 1);
            const qsizetype held = body.size();
            if (body.capacity() < held + wanted)
                body.reserve(qMin(qMax(held + wanted, 2 * body.capacity()), endpoint.maxBodyBytes + 1));
            body.resize(held + wanted);
            body.resize(held + qMax(raw->read(body.data() + held, wanted), qint64(0)));
            if (body.size() > endpoint.maxBodyBytes) {
                body.clear();
                refuse();
            }
        };
        QObject::connect(raw, &QNetworkReply::readyRead, raw, take);
        co_await raw;
        take(); // whatever arrived with the end of the transfer
    }

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    // Never the token nor a body: method, path and status only.
    qCDebug(lcApi).noquote() << QString::fromLatin1(method) << encodedPath << status.toInt();

    if (tooLarge)
        throw PloiAPIError::makeTransport(tooLargeMessage(endpoint.maxBodyBytes));
    if (!status.isValid() || !isHTTPStatusError(error)) {
        if (error == QNetworkReply::NoError)
            throw PloiAPIError::makeInvalidResponse();
        // Qt reports its own transfer time-out and an abort alike; the stop request tells them apart.
        if (error == QNetworkReply::OperationCanceledError)
            throw PloiAPIError::makeTransport(
                stop.stop_requested() && !deadlinePassed ? cancelledMessage() : timedOutMessage());
        throw PloiAPIError::makeTransport(reply->errorString());
    }

    const int code = status.toInt();
    if (code >= 200 && code <= 299) {
        // Qt ends a transfer the server cut short as a success when it sees the connection closed only once it has
        // read the last bytes that came (so it goes on a loaded machine); the declared length tells. Qt drops that
        // header from a body it decompresses.
        bool declared = false;
        const qint64 length = reply->rawHeader("Content-Length").toLongLong(&declared);
        if (declared && body.size() < length)
            throw PloiAPIError::makeTransport(cutShortMessage());
        co_return body;
    }
    throw errorForStatus(code, body, reply->rawHeader("Retry-After"));
}

// Each request is named before it is awaited: g++ 12 mishandles temporaries inside a co_await expression.

template<typename T>
QCoro::Task<QList<T>> PloiClient::fetchAll(Endpoint endpoint, QString encodedPath, std::stop_token stop)
{
    QList<T> all;
    // Pages of a list that changes while it is read may overlap: an id seen before is kept where it came first.
    QSet<qint64> seen;
    for (qint64 page = 1;; ++page) {
        const Query query { { QStringLiteral("per_page"), decimal(pageSize) },
            { QStringLiteral("page"), decimal(page) } };
        QCoro::Task<QByteArray> request = send(endpoint, "GET", encodedPath, query, stop);
        const QByteArray body = co_await request;
        const auto decoded = Page<T>::decode(body);
        if (!decoded)
            throw PloiAPIError::makeInvalidResponse();
        const qsizetype before = all.size();
        for (const T &element : decoded->data) {
            if (!seen.contains(element.id)) {
                seen.insert(element.id);
                all.append(element);
            }
        }

        qint64 lastPage = page;
        if (decoded->meta && decoded->meta->lastPage)
            lastPage = *decoded->meta->lastPage;
        else if (decoded->links && decoded->links->next)
            lastPage = page + 1;
        // A page that adds nothing new ends the list: it was empty, or paging no longer moves on.
        if (page >= lastPage || page + 1 > maxPages || all.size() == before)
            break;
    }
    co_return all;
}

QCoro::Task<QList<Server>> PloiClient::servers(std::stop_token stop)
{
    return fetchAll<Server>(m_endpoint, QStringLiteral("servers"), std::move(stop));
}

QCoro::Task<QList<Site>> PloiClient::sites(qint64 serverID, std::stop_token stop)
{
    return fetchAll<Site>(
        m_endpoint, QStringLiteral("servers/") + decimal(serverID) + QStringLiteral("/sites"), std::move(stop));
}

QCoro::Task<DeployStart> PloiClient::deploy(qint64 serverID, qint64 siteID)
{
    QCoro::Task<QByteArray> request
        = send(m_endpoint, "POST", sitePath(serverID, siteID) + QStringLiteral("/deploy"), {}, {});
    const QByteArray body = co_await request;
    const auto decoded = DeployResponse::decode(body);
    co_return DeployStart {
        .message = decoded && decoded->message ? *decoded->message : QStringLiteral("Deployment queued."),
        .deploymentID = decoded ? decoded->deploymentID : std::nullopt,
    };
}

QCoro::Task<QString> PloiClient::rebootServer(qint64 serverID)
{
    QCoro::Task<QByteArray> request
        = send(m_endpoint, "POST", QStringLiteral("servers/") + decimal(serverID) + QStringLiteral("/restart"), {}, {});
    const QByteArray body = co_await request;
    const auto decoded = MessageResponse::decode(body);
    co_return decoded && decoded->message ? *decoded->message : QStringLiteral("Server is rebooting.");
}

QCoro::Task<void> PloiClient::restartService(ServerService service, qint64 serverID)
{
    QCoro::Task<QByteArray> request = send(m_endpoint, "POST", service.requestPath(serverID), {}, {});
    co_await request;
}

QCoro::Task<QList<Deployment>> PloiClient::deployments(qint64 serverID, qint64 siteID, qint64 limit)
{
    const Query query { { QStringLiteral("per_page"), decimal(limit) } };
    QCoro::Task<QByteArray> request
        = send(m_endpoint, "GET", sitePath(serverID, siteID) + QStringLiteral("/deployments"), query, {});
    const QByteArray body = co_await request;
    const auto page = Page<Deployment>::decode(body);
    if (!page)
        throw PloiAPIError::makeInvalidResponse();
    co_return page->data;
}

QCoro::Task<Deployment> PloiClient::deployment(qint64 serverID, qint64 siteID, QString deploymentID)
{
    const QString path = sitePath(serverID, siteID) + QStringLiteral("/deployments/") + deploymentSegment(deploymentID);
    QCoro::Task<QByteArray> request = send(m_endpoint, "GET", path, {}, {});
    const QByteArray body = co_await request;
    auto single = Single<Deployment>::decode(body);
    if (!single)
        throw PloiAPIError::makeInvalidResponse();
    co_return std::move(single->data);
}

QCoro::Task<QString> PloiClient::deployLog(qint64 serverID, qint64 siteID, QString deploymentID)
{
    const QString path = sitePath(serverID, siteID) + QStringLiteral("/deployments/") + deploymentSegment(deploymentID)
        + QStringLiteral("/log");
    QCoro::Task<QByteArray> request = send(m_endpoint, "GET", path, {}, {});
    const QByteArray body = co_await request;
    const auto single = Single<LogResponse>::decode(body);
    if (!single)
        throw PloiAPIError::makeInvalidResponse();
    co_return removeTerminalEscapes(single->data.content.value_or(QString()));
}

} // namespace vantry
