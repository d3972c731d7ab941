#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace vantry {

/// Desktop notifications through the org.freedesktop.Notifications service on the session bus.
/// Every bus call is asynchronous; posts go out one after another so a repeated identifier always finds the id
/// of the notification it replaces.
class NotificationCenter : public QObject
{
    Q_OBJECT

public:
    struct Content
    {
        QString title;
        /// The protocol has no subtitle: it becomes the body's first line.
        QString subtitle;
        QString body;
        /// A freedesktop sound-theme name ("dialog-warning"); none asks the server to stay silent.
        std::optional<QString> soundName;
        /// Kept on our side by notification id and handed back with the click.
        QVariantMap userInfo;
    };

    /// What went out in one Notify call, for the log and for tests.
    struct Posted
    {
        QString identifier;
        quint32 id = 0;
        quint32 replacedID = 0;
    };

    static inline const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString interfaceName = QStringLiteral("org.freedesktop.Notifications");

    explicit NotificationCenter(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    ~NotificationCenter() override;

    /// Shows the notification; a later post with the same identifier replaces it while it is still shown.
    /// Failures are logged and otherwise ignored.
    void post(const QString &identifier, const Content &content);

    /// True when a notification server answers (GetServerInformation); nothing is ever shown for it.
    QCoro::Task<bool> requestAuthorization();

    /// The server's capabilities, as far as they are known yet.
    const QStringList &capabilities() const { return m_capabilities; }
    /// The user info of a notification still shown; empty when it is unknown.
    QVariantMap userInfo(quint32 id) const { return m_userInfo.value(id); }
    int pendingCount() const { return int(m_queue.size()); }

    /// Text for the body: escaped when the server reads markup, as it would otherwise swallow "<…>" and "&…;".
    static QString bodyText(const Content &content, bool serverReadsMarkup);

Q_SIGNALS:
    /// A click on one of our notifications; carries its user info.
    void activated(const QVariantMap &userInfo);
    /// Each finished Notify call (tests and logs).
    void posted(const vantry::NotificationCenter::Posted &posted);

private Q_SLOTS:
    void onActionInvoked(quint32 id, const QString &actionKey);
    void onNotificationClosed(quint32 id, quint32 reason);

private:
    struct Pending
    {
        QString identifier;
        Content content;
    };

    QCoro::Task<void> drain();
    QCoro::Task<void> loadCapabilities();
    void forget(quint32 id);

    QDBusConnection m_bus;
    QList<Pending> m_queue;
    bool m_draining = false;
    bool m_capabilitiesKnown = false;
    QStringList m_capabilities;
    QHash<QString, quint32> m_idByIdentifier;
    QHash<quint32, QString> m_identifierByID;
    QHash<quint32, QVariantMap> m_userInfo;
};

} // namespace vantry
