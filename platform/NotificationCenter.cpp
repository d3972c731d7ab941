/*
 * Sends desktop notifications over D-Bus strictly one at a time. post queues each request and
 * starts drain unless a drain is already running. drain fetches the server's capabilities once,
 * then sends each queued item and awaits its reply before the next, so the identifier-to-id map is
 * already updated when a repeated identifier is looked up. Three hashes tie identifiers, server
 * ids and user info together. ActionInvoked turns stored info into activated, while
 * NotificationClosed and replacements prune the hashes through forget.
 */
#include "platform/NotificationCenter.h"

#include <QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QLoggingCategory>
#include <QPointer>

namespace vantry {

Q_LOGGING_CATEGORY(lcNotifications, "vantry.notifications")

namespace {

// Applies to every bus call made here.
constexpr int callTimeoutMs = 10000;
const QString appName = QStringLiteral("Vantry");
const QString appID = QStringLiteral("com.corvanek.vantry");
const QString defaultAction = QStringLiteral("default");

QDBusMessage methodCall(const QString &method)
{
    return QDBusMessage::createMethodCall(
        NotificationCenter::serviceName, NotificationCenter::objectPath, NotificationCenter::interfaceName, method);
}

} // namespace

// The subscriptions match the service's name, object path and interface, so both signals arrive
// for every sender's notifications.
NotificationCenter::NotificationCenter(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    // QtDBus has no function-pointer form for bus signals.
    m_bus.connect(serviceName, objectPath, interfaceName, QStringLiteral("ActionInvoked"), this,
        SLOT(onActionInvoked(quint32, QString)));
    m_bus.connect(serviceName, objectPath, interfaceName, QStringLiteral("NotificationClosed"), this,
        SLOT(onNotificationClosed(quint32, quint32)));
}

NotificationCenter::~NotificationCenter()
{
    // Unsubscribing keeps the bus from calling into a destroyed object.
    m_bus.disconnect(serviceName, objectPath, interfaceName, QStringLiteral("ActionInvoked"), this,
        SLOT(onActionInvoked(quint32, QString)));
    m_bus.disconnect(serviceName, objectPath, interfaceName, QStringLiteral("NotificationClosed"), this,
        SLOT(onNotificationClosed(quint32, quint32)));
}

QString NotificationCenter::bodyText(const Content &content, bool serverReadsMarkup)
{
    QStringList lines;
    // Empty parts are skipped, so there is no blank line. Subtitle "A" with body "B" gives "A\nB",
    // and a body alone gives "B".
    if (!content.subtitle.isEmpty())
        lines.append(content.subtitle);
    if (!content.body.isEmpty())
        lines.append(content.body);
    QString text = lines.join(QLatin1Char('\n'));
    if (serverReadsMarkup) {
        // '&' is escaped first so the entities added by the next two lines are not escaped again.
        // For example "<b>&" becomes "&lt;b&gt;&amp;".
        text.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
        text.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
        text.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    }
    return text;
}

void NotificationCenter::post(const QString &identifier, const Content &content)
{
    m_queue.append({ identifier, content });
    // During a drain the running loop picks the new item up, so the queue keeps its order. The
    // returned task is not awaited.
    if (!m_draining)
        drain();
}

QCoro::Task<void> NotificationCenter::drain()
{
    // The object may be deleted while suspended; each resume checks the pointer before touching
    // members.
    QPointer<NotificationCenter> self(this);
    m_draining = true;
    // If GetCapabilities fails, the flag stays false and the next drain asks again. Until then the
    // list is empty and bodies go unescaped.
    if (!m_capabilitiesKnown) {
        co_await loadCapabilities();
        if (!self)
            co_return;
    }
    while (!m_queue.isEmpty()) {
        const Pending pending = m_queue.takeFirst();
        // An id of 0 asks the server for a new notification.
        const quint32 replacing = m_idByIdentifier.value(pending.identifier, 0);

        QVariantMap hints { { QStringLiteral("desktop-entry"), appID } };
        if (pending.content.soundName)
            hints.insert(QStringLiteral("sound-name"), *pending.content.soundName);
        else
            hints.insert(QStringLiteral("suppress-sound"), true);

        QDBusMessage call = methodCall(QStringLiteral("Notify"));
        // Arguments in Notify's order: app name, id to replace, icon, summary, body, action
        // key/label pairs, hints, and -1 for the server's own expiry.
        call << appName << QVariant::fromValue(replacing) << appID << pending.content.title
             << bodyText(pending.content, m_capabilities.contains(QStringLiteral("body-markup")))
             << QStringList { defaultAction, QStringLiteral("Open") } << hints << qint32(-1);
        // While this awaits, further posts only join the queue.
        const QDBusMessage reply = co_await m_bus.asyncCall(call, callTimeoutMs);
        if (!self)
            co_return;
        // A failed item is dropped, and the loop goes on with the next one.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            qCWarning(lcNotifications) << "notification not shown:" << reply.errorName() << reply.errorMessage();
            continue;
        }
        const quint32 id = reply.arguments().constFirst().toUInt();
        // If the server issued a new id instead of reusing the old one, the old id's entries are
        // dropped.
        if (replacing != 0 && replacing != id)
            forget(replacing);
        m_idByIdentifier.insert(pending.identifier, id);
        m_identifierByID.insert(id, pending.identifier);
        m_userInfo.insert(id, pending.content.userInfo);
        Q_EMIT posted({ pending.identifier, id, replacing });
    }
    // Reached only while the object still exists; a destroyed object's flag no longer matters.
    m_draining = false;
}

QCoro::Task<void> NotificationCenter::loadCapabilities()
{
    QPointer<NotificationCenter> self(this);
    const QDBusMessage reply = co_await m_bus.asyncCall(methodCall(QStringLiteral("GetCapabilities")), callTimeoutMs);
    if (!self || reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return;
    m_capabilities = reply.arguments().constFirst().toStringList();
    m_capabilitiesKnown = true;
}

QCoro::Task<bool> NotificationCenter::requestAuthorization()
{
    const QDBusMessage reply
        = co_await m_bus.asyncCall(methodCall(QStringLiteral("GetServerInformation")), callTimeoutMs);
    // Only the presence of a reply counts; the server information itself is not read.
    const bool answered = reply.type() == QDBusMessage::ReplyMessage;
    if (!answered)
        qCInfo(lcNotifications) << "no notification server:" << reply.errorMessage();
    co_return answered;
}

void NotificationCenter::onActionInvoked(quint32 id, const QString &actionKey)
{
    // Whatever the action, it was a click on the notification.
    Q_UNUSED(actionKey)
    const auto found = m_userInfo.constFind(id);
    // Ids posted elsewhere, or already forgotten, are ignored.
    if (found == m_userInfo.constEnd())
        return;
    // Copied before emitting, so a slot that changes m_userInfo cannot invalidate it.
    const QVariantMap info = *found;
    Q_EMIT activated(info);
}

void NotificationCenter::onNotificationClosed(quint32 id, quint32 reason)
{
    Q_UNUSED(reason)
    forget(id);
}

void NotificationCenter::forget(quint32 id)
{
    m_userInfo.remove(id);
    // take yields a null string for an id this object never stored.
    const QString identifier = m_identifierByID.take(id);
    // The identifier is unmapped only while it still points at this id; a newer notification under
    // the same identifier keeps its entry.
    if (!identifier.isNull() && m_idByIdentifier.value(identifier) == id)
        m_idByIdentifier.remove(identifier);
}

} // namespace vantry
