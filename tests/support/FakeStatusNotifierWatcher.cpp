/*
 * Plays a status-notifier watcher on the session bus through a connection of its own, exporting
 * its slots, signals and properties at /StatusNotifierWatcher and claiming the watcher name. Items
 * that register are stored as bus name plus object path, and activate calls Activate on one of
 * them. The destructor releases the name and closes the connection.
 */
#include "support/FakeStatusNotifierWatcher.h"

#include <QDBusMessage>
#include <QDBusPendingCall>

namespace vantry::test {

namespace {
const QString service = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString path = QStringLiteral("/StatusNotifierWatcher");

// connectToBus returns an existing connection when the name is reused, so the counter gives each
// instance its own connection.
QDBusConnection ownConnection()
{
    static int count = 0;
    return QDBusConnection::connectToBus(
        QDBusConnection::SessionBus, QStringLiteral("vantry-fake-status-notifier-watcher-%1").arg(++count));
}
} // namespace

FakeStatusNotifierWatcher::FakeStatusNotifierWatcher(QObject *parent)
    : QObject(parent)
    , m_bus(ownConnection())
{
    // Stops at the first failed step, leaving m_registered false.
    m_registered = m_bus.isConnected()
        && m_bus.registerObject(path, this,
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals | QDBusConnection::ExportAllProperties)
        && m_bus.registerService(service);
}

FakeStatusNotifierWatcher::~FakeStatusNotifierWatcher()
{
    if (m_registered)
        m_bus.unregisterService(service);
    m_bus.unregisterObject(path);
    const QString name = m_bus.name();
    QDBusConnection::disconnectFromBus(name);
}

void FakeStatusNotifierWatcher::RegisterStatusNotifierItem(const QString &serviceOrPath)
{
    // An item names its bus name, or only its object path on the caller's own connection.
    const QString item = serviceOrPath.startsWith(u'/') ? message().service() + serviceOrPath
                                                        : serviceOrPath + QStringLiteral("/StatusNotifierItem");
    if (!m_items.contains(item))
        m_items.append(item);
    Q_EMIT StatusNotifierItemRegistered(item);
}

void FakeStatusNotifierWatcher::RegisterStatusNotifierHost(const QString &) { }

void FakeStatusNotifierWatcher::activate(int index, int x, int y)
{
    const QString &item = m_items.at(index);
    // Bus names contain no '/', so the first slash splits the name from the path. The index must
    // be valid, and the call's reply is not awaited.
    const qsizetype slash = item.indexOf(u'/');
    QDBusMessage call = QDBusMessage::createMethodCall(
        item.left(slash), item.mid(slash), QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Activate"));
    call << x << y;
    m_bus.asyncCall(call);
}

} // namespace vantry::test
