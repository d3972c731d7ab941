#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace vantry::test {

/// A stand-in for the desktop's notification server, registered as org.freedesktop.Notifications on the
/// session bus through a connection of its own (so calls from the code under test really cross the bus).
/// Records every Notify call and can play the user's click or the server closing a notification.
class FakeNotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Call
    {
        QString appName;
        uint replacesID = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
        uint id = 0; ///< the id answered
    };

    explicit FakeNotificationService(QObject *parent = nullptr);
    ~FakeNotificationService() override;

    /// False when the name could not be taken (another server owns it).
    bool isRegistered() const { return m_registered; }
    const QList<Call> &calls() const { return m_calls; }
    void clear() { m_calls.clear(); }
    void setCapabilities(QStringList capabilities) { m_capabilities = std::move(capabilities); }
    /// How often GetServerInformation was asked (the permission request).
    int serverInformationRequests() const { return m_serverInformationRequests; }

    /// Emits ActionInvoked(id, key), as a server does when the user clicks the notification.
    void click(uint id, const QString &actionKey = QStringLiteral("default"));
    /// Emits NotificationClosed(id, reason); 2 = dismissed by the user.
    void close(uint id, uint reason = 2);

public Q_SLOTS:
    uint Notify(const QString &appName, uint replacesID, const QString &appIcon, const QString &summary,
        const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout);
    QStringList GetCapabilities();
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion);
    void CloseNotification(uint id);

Q_SIGNALS:
    void ActionInvoked(uint id, const QString &actionKey);
    void NotificationClosed(uint id, uint reason);
    /// Local: a Notify call was recorded at that index of calls().
    void notified(int index);

private:
    QDBusConnection m_bus;
    bool m_registered = false;
    uint m_lastID = 0;
    int m_serverInformationRequests = 0;
    QStringList m_capabilities;
    QList<Call> m_calls;
};

} // namespace vantry::test
