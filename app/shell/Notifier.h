#pragma once

#include "kit/ploi/DeployOutcome.h"
#include "kit/store/ServerWatch.h"
#include "platform/NotificationCenter.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace vantry {

class UserDefaults;

// Posts the deploy and reachability notifications and acts on their clicks.
class Notifier : public QObject
{
    Q_OBJECT

public:
    using OpenDeploy = std::function<void(qint64 serverID, qint64 siteID, std::optional<QString> deploymentID)>;
    using OpenURL = std::function<void(const QUrl &url)>;

    // Freedesktop sound-theme names.
    static inline const QString deployFailedSound = QStringLiteral("dialog-warning");
    static inline const QString unreachableSound = QStringLiteral("network-connectivity-lost");

    // `center` and `defaults` (the standard user defaults, read at every post) must outlive the notifier.
    Notifier(NotificationCenter *center, UserDefaults *defaults, OpenURL openURL, QObject *parent = nullptr);

    NotificationCenter *center() const { return m_center; }
    const OpenDeploy &openDeploy() const { return m_openDeploy; }
    void setOpenDeploy(OpenDeploy callback) { m_openDeploy = std::move(callback); }

    void notifyDeploy(const DeployOutcome &outcome, const std::optional<QString> &serverName,
        const std::optional<QString> &accountName);
    void notifyReachability(const ServerReachabilityChange &change, const std::optional<QString> &accountName);

    // Days, hours and minutes in words, at most two units, never less than one minute.
    static QString formatDowntime(double seconds);

    // What a click on a notification with this user info does.
    void handleClick(const QVariantMap &userInfo);

private:
    NotificationCenter *m_center;
    UserDefaults *m_defaults;
    OpenURL m_openURL;
    OpenDeploy m_openDeploy;
};

} // namespace vantry
