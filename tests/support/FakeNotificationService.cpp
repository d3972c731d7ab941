/*
 * Plays the notification server on a session-bus connection opened under a fresh name for each
 * instance. Construction exports the object and then takes the service name. Destruction gives
 * them back and drops the connection. Notify records each call and picks its id. click, close and
 * CloseNotification emit the signals that clients receive over the bus.
 */
#include "support/FakeNotificationService.h"

#include <QDBusMessage>

namespace vantry::test {

namespace {
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

QDBusConnection ownConnection()
{
    // With a fresh name each time, a later instance gets a new connection rather than one already
    // named.
    static int count = 0;
    return QDBusConnection::connectToBus(
        QDBusConnection::SessionBus, QStringLiteral("vantry-fake-notifications-%1").arg(++count));
}
} // namespace

FakeNotificationService::FakeNotificationService(QObject *parent)
    : QObject(parent)
    , m_bus(ownConnection())
    , m_capabilities { QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup"),
        QStringLiteral("sound") }
{
    // The chain short-circuits, so the service name is asked for only once the object is exported.
    m_registered = m_bus.isConnected()
        && m_bus.registerObject(path, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)
        && m_bus.registerService(interface);
}

FakeNotificationService::~FakeNotificationService()
{
    if (m_registered)
        m_bus.unregisterService(interface);
    // This is done even when the name was not taken, since the object may still be exported.
    m_bus.unregisterObject(path);
    const QString name = m_bus.name();
    QDBusConnection::disconnectFromBus(name);
}

uint FakeNotificationService::Notify(const QString &appName, uint replacesID, const QString &appIcon,
    const QString &summary, const QString &body, const QStringList &actions, const QVariantMap &hints,
    int expireTimeout)
{
    // An id is reused only if some recorded call was answered with it. After ids 1 and 2,
    // replacesID 2 returns 2, while 7 or 0 returns 3.
    bool replacesShown = false;
    for (const Call &call : std::as_const(m_calls))
        replacesShown = replacesShown || (replacesID != 0 && call.id == replacesID);
    const uint id = replacesShown ? replacesID : ++m_lastID;
    m_calls.append({ appName, replacesID, appIcon, summary, body, actions, hints, expireTimeout, id });
    Q_EMIT notified(int(m_calls.size()) - 1);
    return id;
}

QStringList FakeNotificationService::GetCapabilities()
{
    return m_capabilities;
}

QString FakeNotificationService::GetServerInformation(QString &vendor, QString &version, QString &specVersion)
{
    ++m_serverInformationRequests;
    vendor = QStringLiteral("vantry-tests");
    version = QStringLiteral("1.0");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("FakeNotificationService");
}

void FakeNotificationService::CloseNotification(uint id)
{
    // Reason 3 is the notifications specification's code for a close asked by CloseNotification.
    close(id, 3);
}

void FakeNotificationService::click(uint id, const QString &actionKey)
{
    Q_EMIT ActionInvoked(id, actionKey);
}

void FakeNotificationService::close(uint id, uint reason)
{
    Q_EMIT NotificationClosed(id, reason);
}

} // namespace vantry::test
