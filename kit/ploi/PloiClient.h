#pragma once

#include "kit/ploi/PloiService.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

namespace vantry {

/// PloiService over Ploi's JSON HTTP API for one API token. Holds no state between calls and never retries.
/// Every request runs on the shared network manager's thread (the main thread).
class PloiClient : public PloiService
{
public:
    /// How long a transfer may stay silent.
    static constexpr std::chrono::milliseconds defaultTransferTimeout { 30000 };
    /// How long a request may take in all, from sending to the last byte, however steadily the bytes come.
    static constexpr std::chrono::milliseconds defaultRequestDeadline { 60000 };
    /// The largest answer body that is read; a larger one is refused, never held.
    static constexpr qint64 defaultMaxBodyBytes = 64 * 1024 * 1024;

    /// `network` is shared and not owned; it must outlive every request of this client.
    PloiClient(QString token, QUrl baseURL, QNetworkAccessManager *network,
        std::chrono::milliseconds transferTimeout = defaultTransferTimeout,
        std::chrono::milliseconds requestDeadline = defaultRequestDeadline, qint64 maxBodyBytes = defaultMaxBodyBytes);

    /// https://ploi.io/api/
    static const QUrl &defaultBaseURL();

    QCoro::Task<QList<Server>> servers(std::stop_token stop = {}) override;
    QCoro::Task<QList<Site>> sites(qint64 serverID, std::stop_token stop = {}) override;
    QCoro::Task<DeployStart> deploy(qint64 serverID, qint64 siteID) override;
    QCoro::Task<QString> rebootServer(qint64 serverID) override;
    QCoro::Task<void> restartService(ServerService service, qint64 serverID) override;
    QCoro::Task<QList<Deployment>> deployments(qint64 serverID, qint64 siteID, qint64 limit) override;
    QCoro::Task<Deployment> deployment(qint64 serverID, qint64 siteID, QString deploymentID) override;
    QCoro::Task<QString> deployLog(qint64 serverID, qint64 siteID, QString deploymentID) override;

    /// The "Retry-After" seconds: a plain decimal number only ("30", "1.5"). An HTTP date, any other form, a negative
    /// value, and one that is not finite or lies beyond the signed 64-bit range of seconds give none (no delay).
    static std::optional<double> parseRetryAfter(const QByteArray &value);

private:
    // Copied into each operation, so a client may go away while its requests run.
    struct Endpoint
    {
        QString token;
        QUrl baseURL;
        QNetworkAccessManager *network = nullptr;
        std::chrono::milliseconds transferTimeout {};
        std::chrono::milliseconds requestDeadline {};
        qint64 maxBodyBytes = 0;
    };
    using Query = QList<std::pair<QString, QString>>;

    // The base with an already percent-encoded relative path appended and the query items set in order.
    static QUrl makeURL(const QUrl &baseURL, const QString &encodedPath, const Query &query);
    static QCoro::Task<QByteArray> send(
        Endpoint endpoint, QByteArray method, QString encodedPath, Query query, std::stop_token stop);
    template<typename T>
    static QCoro::Task<QList<T>> fetchAll(Endpoint endpoint, QString encodedPath, std::stop_token stop);

    Endpoint m_endpoint;
};

} // namespace vantry
