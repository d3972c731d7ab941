#include "platform/SystemTrayWatch.h"

#include "platform/X11Connection.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <array>

namespace vantry {

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
// A watcher that does not answer must not hold the start-up up for long.
constexpr int hostQuestionMs = 2000;

QDBusMessage hostQuestion()
{
    QDBusMessage question = QDBusMessage::createMethodCall(
        watcherService, watcherPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    question << watcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    return question;
}

bool saysYes(const QDBusMessage &answer)
{
    return answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty()
        && answer.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

// The screen DISPLAY names, whose tray is the one its windows dock in.
int screenNumber()
{
    char *host = nullptr;
    int display = 0;
    int screen = 0;
    const bool parsed = xcb_parse_display(nullptr, &host, &display, &screen);
    std::free(host);
    return parsed ? screen : 0;
}

} // namespace

SystemTrayWatch::SystemTrayWatch(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    if (m_bus.isConnected()) {
        auto *watcher = new QDBusServiceWatcher(watcherService, m_bus, QDBusServiceWatcher::WatchForRegistration, this);
        connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, &SystemTrayWatch::askForHost);
        // A watcher may be up before the panel that hosts its items; the host's arrival is the tray's.
        m_bus.connect(watcherService, watcherPath, watcherService, QStringLiteral("StatusNotifierHostRegistered"), this,
            SLOT(onHostRegistered()));
    }
    if (xcb_connection_t *connection = x11Connection()) {
        const QByteArray tray = "_NET_SYSTEM_TRAY_S" + QByteArray::number(screenNumber());
        const auto atoms = internAtoms(connection, std::array { tray.constData(), "MANAGER" });
        m_trayAtom = atoms[0];
        m_managerAtom = atoms[1];
        // Qt listens on the root window for the structure events these messages come as.
        qApp->installNativeEventFilter(this);
    }
}

SystemTrayWatch::~SystemTrayWatch()
{
    if (qApp)
        qApp->removeNativeEventFilter(this);
}

bool SystemTrayWatch::isAvailable() const
{
    return hasXEmbedTray() || hasStatusNotifierHost();
}

bool SystemTrayWatch::hasStatusNotifierHost() const
{
    if (!m_bus.isConnected() || !m_bus.interface()->isServiceRegistered(watcherService))
        return false;
    return saysYes(m_bus.call(hostQuestion(), QDBus::Block, hostQuestionMs));
}

bool SystemTrayWatch::hasXEmbedTray() const
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || m_trayAtom == XCB_ATOM_NONE)
        return false;
    const auto reply
        = owned(xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, m_trayAtom), nullptr));
    return reply && reply->owner != XCB_WINDOW_NONE;
}

void SystemTrayWatch::askForHost()
{
    auto *answer = new QDBusPendingCallWatcher(m_bus.asyncCall(hostQuestion(), hostQuestionMs), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this, answer] {
        answer->deleteLater();
        if (saysYes(answer->reply()))
            announce();
    });
}

void SystemTrayWatch::onHostRegistered()
{
    announce();
}

void SystemTrayWatch::announce()
{
    // Said after the event that told it has been handled: whoever listens may ask Qt for a tray icon at once.
    if (std::exchange(m_announcing, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_announcing = false;
            Q_EMIT appeared();
        },
        Qt::QueuedConnection);
}

bool SystemTrayWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (m_managerAtom == XCB_ATOM_NONE || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & ~0x80) != XCB_CLIENT_MESSAGE)
        return false;
    const auto *client = static_cast<const xcb_client_message_event_t *>(message);
    // A tray that takes the selection tells every client: MANAGER, with the selection's atom as its second value.
    if (client->type == m_managerAtom && client->format == 32 && client->data.data32[1] == m_trayAtom)
        announce();
    return false;
}

} // namespace vantry
