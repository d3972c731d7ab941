#pragma once

#include <QAbstractNativeEventFilter>
#include <QDBusConnection>
#include <QObject>

namespace vantry {

/// Whether the desktop has a system tray, and when one appears: a StatusNotifierItem host (an
/// `org.kde.StatusNotifierWatcher` on the session bus with a host registered with it) or, on X11, an XEmbed tray (the
/// owner of the `_NET_SYSTEM_TRAY_S<screen>` selection, which announces itself with a `MANAGER` message).
///
/// It asks its own questions rather than Qt's: Qt decides once per process whether its tray icons speak
/// StatusNotifierItem, the first time it is asked, so asking it before a tray is there would keep a tray that comes
/// later from ever getting the icon.
class SystemTrayWatch : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit SystemTrayWatch(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    ~SystemTrayWatch() override;

    /// Whether a tray is there now. Asks the bus and the X server, each for a round trip or two.
    bool isAvailable() const;

Q_SIGNALS:
    /// A tray may have appeared since the last look: look again with isAvailable().
    void appeared();

protected:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private Q_SLOTS:
    void onHostRegistered();

private:
    bool hasStatusNotifierHost() const;
    bool hasXEmbedTray() const;
    void askForHost();
    void announce();

    QDBusConnection m_bus;
    // The atoms an XEmbed tray announces itself with (none off X11).
    quint32 m_trayAtom = 0;
    quint32 m_managerAtom = 0;
    bool m_announcing = false;
};

} // namespace vantry
