#pragma once

#include "kit/Error.h"
#include "platform/Appcast.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;

namespace vantry {

class UserDefaults;

class UpdateError : public Error
{
public:
    explicit UpdateError(QString message) : m_message(std::move(message)) {}
    QString userMessage() const override { return m_message; }

private:
    QString m_message;
};

/// Finds, downloads and verifies updates from an appcast feed. A download is handed out only after its Ed25519
/// signature verified against the configured public key; a bad one is deleted.
class UpdateController : public QObject
{
    Q_OBJECT

public:
    static constexpr auto automaticChecksKey = "automaticUpdateChecks";
    static constexpr auto lastCheckKey = "lastUpdateCheck";

    UpdateController(QUrl feed, QByteArray publicKeyBase64, QString currentVersion, QNetworkAccessManager *network,
                     UserDefaults *defaults, QObject *parent = nullptr);

    /// True when the feed text is an absolute address and the key is not empty.
    static bool isConfiguration(const QString &feedText, const QString &publicKey);

    /// Starts the daily automatic checks (when enabled); at most once.
    void start();

    bool automaticallyChecksForUpdates() const;
    /// Saves the setting at once; throws SettingsStorage::SaveError, and the setting stays as it was.
    void setAutomaticallyChecksForUpdates(bool enabled);

    /// The newest release when it is newer than the running one, none when up to date. Throws UpdateError when the
    /// feed cannot be read.
    QCoro::Task<std::optional<AppcastItem>> checkForUpdates();
    /// Downloads the release into `directory` and returns the verified file's path; throws UpdateError.
    QCoro::Task<QString> downloadAndVerify(AppcastItem item, QString directory);

    /// The clock of the automatic checks; tests set it.
    void setNow(std::function<QDateTime()> now) { m_now = std::move(now); }

Q_SIGNALS:
    /// An automatic check found a newer release.
    void updateFound(const vantry::AppcastItem &item);

private:
    QCoro::Task<QByteArray> fetch(QUrl url);
    void checkIfDue();
    QCoro::Task<> automaticCheck();

    QUrl m_feed;
    QByteArray m_publicKey;
    QString m_currentVersion;
    QNetworkAccessManager *m_network;
    UserDefaults *m_defaults;
    QTimer m_dailyTimer;
    bool m_started = false;
    bool m_checking = false;
    std::function<QDateTime()> m_now = [] { return QDateTime::currentDateTimeUtc(); };
};

} // namespace vantry
