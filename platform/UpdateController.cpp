/*
 * Checks an appcast feed for a newer version, and downloads an update only after checking its
 * Ed25519 signature. start() runs an hourly timer plus one queued check. Each tick goes through
 * checkIfDue, which runs automaticCheck only when checks are enabled, none is running and the
 * stored last-check time is missing or a day old. checkForUpdates fetches and compares versions,
 * and downloadAndVerify fetches, verifies in memory and saves.
 */
#include "platform/UpdateController.h"

#include "platform/UserDefaults.h"

#include <QCoroNetworkReply>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>

namespace vantry {

namespace {

// One day in seconds, 86400: after a check at 10:00, the 09:30 tick the next day is 84600 seconds
// later and is skipped, while the 10:30 tick runs.
constexpr qint64 checkIntervalSeconds = 24 * 60 * 60;

} // namespace

UpdateController::UpdateController(QUrl feed, QByteArray publicKeyBase64, QString currentVersion,
                                   QNetworkAccessManager *network, UserDefaults *defaults, QObject *parent)
    : QObject(parent)
    , m_feed(std::move(feed))
    , m_publicKey(std::move(publicKeyBase64))
    , m_currentVersion(std::move(currentVersion))
    , m_network(network)
    , m_defaults(defaults)
{
    // Hourly ticks against a stored last-check time keep the daily rhythm across restarts and suspends.
    m_dailyTimer.setInterval(60 * 60 * 1000);
    connect(&m_dailyTimer, &QTimer::timeout, this, &UpdateController::checkIfDue);
}

bool UpdateController::isConfiguration(const QString &feedText, const QString &publicKey)
{
    if (publicKey.isEmpty() || feedText.isEmpty())
        return false;
    const QUrl url(feedText, QUrl::StrictMode);
    return url.isValid() && !url.isRelative() && !url.host().isEmpty();
}

void UpdateController::start()
{
    if (m_started)
        return;
    m_started = true;
    m_dailyTimer.start();
    // Queued rather than called, so the first check runs from the event loop after start returns.
    QTimer::singleShot(0, this, &UpdateController::checkIfDue);
}

bool UpdateController::automaticallyChecksForUpdates() const
{
    return m_defaults->boolValue(QString::fromLatin1(automaticChecksKey));
}

void UpdateController::setAutomaticallyChecksForUpdates(bool enabled)
{
    m_defaults->save(QString::fromLatin1(automaticChecksKey), enabled);
    // Turning checks on after start runs one at once if a day has passed; before start, start
    // itself does this.
    if (enabled && m_started)
        checkIfDue();
}

void UpdateController::checkIfDue()
{
    if (!m_started || m_checking || !automaticallyChecksForUpdates())
        return;
    const auto last = m_defaults->object(QString::fromLatin1(lastCheckKey));
    const QDateTime lastCheck = last ? last->toDateTime() : QDateTime();
    if (lastCheck.isValid() && lastCheck.secsTo(m_now()) < checkIntervalSeconds)
        return;
    automaticCheck();
}

QCoro::Task<> UpdateController::automaticCheck()
{
    m_checking = true;
    // The controller may be destroyed while the check waits on the network, so members are touched
    // only while it still exists.
    QPointer<UpdateController> self(this);
    try {
        const std::optional<AppcastItem> newer = co_await checkForUpdates();
        if (self && newer)
            Q_EMIT updateFound(*newer);
    } catch (const UpdateError &) {
        // An automatic check stays quiet when it fails; the next one tries again.
    }
    if (self)
        m_checking = false;
}

QCoro::Task<QByteArray> UpdateController::fetch(QUrl url)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(30000);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // The reply is owned here and deleted when the coroutine ends, whether it returns or throws.
    std::unique_ptr<QNetworkReply> reply(m_network->get(request));
    co_await reply.get();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError)
        throw UpdateError(reply->errorString());
    // A reply with no HTTP status reads as 0 and is accepted; any HTTP answer outside 200–299
    // fails.
    if (status != 0 && (status < 200 || status > 299))
        throw UpdateError(QStringLiteral("The update server answered with status %1.").arg(status));
    co_return reply->readAll();
}

QCoro::Task<std::optional<AppcastItem>> UpdateController::checkForUpdates()
{
    const QByteArray feed = co_await fetch(m_feed);
    // The check time is stored once the feed has arrived, before it is parsed: an unreadable feed
    // still counts as the day's check, while a failed fetch, which throws, does not.
    m_defaults->set(QString::fromLatin1(lastCheckKey), m_now());
    m_defaults->sync();
    const auto items = Appcast::parse(feed);
    if (!items)
        throw UpdateError(QStringLiteral("The update feed could not be read."));
    const auto newest = Appcast::newest(*items);
    if (!newest || Appcast::compareVersions(newest->version, m_currentVersion) <= 0)
        co_return std::nullopt;
    co_return newest;
}

QCoro::Task<QString> UpdateController::downloadAndVerify(AppcastItem item, QString directory)
{
    // Only the last path segment names the file, so a feed cannot make us write outside the folder.
    QString name = item.downloadURL.fileName();
    // A URL ending in a slash, in . or in .. gives no usable name, so a fixed name is used
    // instead.
    if (name.isEmpty() || name == u"." || name == u"..")
        name = QStringLiteral("Vantry-update");
    const QByteArray data = co_await fetch(item.downloadURL);
    const QString path = QDir(directory).filePath(name);
    // Verified in memory, so an unverified download never reaches the disk.
    if (!verifyEd25519Signature(data, item.signature, m_publicKey))
        throw UpdateError(QStringLiteral("The update's signature is not valid, so the download was deleted. "
                                         "Nothing was installed."));
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit, so a failed write leaves no partial file at
    // the path.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw UpdateError(QStringLiteral("The update could not be saved: %1").arg(file.errorString()));
    co_return path;
}

} // namespace vantry
