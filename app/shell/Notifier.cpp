/*
 * Turns deploy outcomes and server reachability changes into NotificationCenter posts, and routes
 * clicks on them back by the ids stored in each post's userInfo. Each notify method checks its
 * user-defaults flag first, so switching a setting off applies from the next post. Deploy posts
 * carry serverID, siteID and possibly deploymentID, and their clicks go to the OpenDeploy
 * callback. Reachability posts carry openServerID, and their clicks open the server's dashboard
 * page through OpenURL.
 */
#include "app/shell/Notifier.h"

#include "kit/ploi/PloiDashboard.h"
#include "platform/ClockTime.h"
#include "platform/UserDefaults.h"

#include <QUuid>

#include <cmath>

namespace vantry {

namespace {

const QString separator = QStringLiteral(" \u00B7 ");

// Only real integers count: a text that happens to hold digits is not an id.
std::optional<qint64> integerValue(const QVariantMap &info, const QString &key)
{
    const auto found = info.constFind(key);
    if (found == info.constEnd())
        return std::nullopt;
    // Only the four integer types pass; a double or a string holding the same number gives
    // nullopt, and handleClick then ignores that entry.
    switch (found->typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return found->toLongLong();
    default: return std::nullopt;
    }
}

QString unit(qint64 value, const QString &singular, const QString &plural)
{
    // Chooses the word by the count, so 1 gives "1 day" and 2 gives "2 days".
    return QStringLiteral("%1 %2").arg(value).arg(value == 1 ? singular : plural);
}

} // namespace

Notifier::Notifier(NotificationCenter *center, UserDefaults *defaults, OpenURL openURL, QObject *parent)
    : QObject(parent)
    , m_center(center)
    , m_defaults(defaults)
    , m_openURL(std::move(openURL))
{
    connect(m_center, &NotificationCenter::activated, this, &Notifier::handleClick);
}

void Notifier::notifyDeploy(
    const DeployOutcome &outcome, const std::optional<QString> &serverName, const std::optional<QString> &accountName)
{
    // Read on every call, so turning the setting off takes effect from the next deploy.
    if (!m_defaults->boolValue(QStringLiteral("deployNotifications")))
        return;

    NotificationCenter::Content content;
    content.title
        = (outcome.succeeded ? QStringLiteral("Deployed ") : QStringLiteral("Deploy failed: ")) + outcome.site.domain;
    if (outcome.deployment)
        content.subtitle = outcome.deployment->summary().value_or(QString());

    QStringList origin;
    if (serverName)
        origin.append(QStringLiteral("On ") + *serverName);
    if (accountName)
        origin.append(*accountName);
    // The origin comes first, joined with a middle dot, as in "On alpha · Main". When neither name
    // is known it is empty, and removeAll drops it together with any empty excerpt lines.
    QStringList lines { origin.join(separator) };
    if (outcome.excerpt)
        lines.append(outcome.excerpt->lines);
    lines.removeAll(QString());
    content.body = lines.join(QLatin1Char('\n'));

    // Only failures are given a sound name.
    if (!outcome.succeeded)
        content.soundName = deployFailedSound;
    content.userInfo
        = { { QStringLiteral("serverID"), outcome.site.serverID }, { QStringLiteral("siteID"), outcome.site.id } };
    if (outcome.deployment)
        content.userInfo.insert(QStringLiteral("deploymentID"), outcome.deployment->id);

    // A fresh identifier each time: every deploy gets a notification of its own.
    m_center->post(QUuid::createUuid().toString(QUuid::WithoutBraces), content);
}

void Notifier::notifyReachability(const ServerReachabilityChange &change, const std::optional<QString> &accountName)
{
    if (!m_defaults->boolValue(QStringLiteral("serverNotifications")))
        return;

    const Server &server = change.server;
    NotificationCenter::Content content;
    if (change.isReachable) {
        content.title = server.name + QStringLiteral(" is reachable again");
        content.body = change.downtime ? QStringLiteral("Unreachable for ") + formatDowntime(*change.downtime)
                                       : QStringLiteral("Ploi can reach it again.");
    } else {
        content.title = server.name + QStringLiteral(" is unreachable");
        // Without an IP address the body reads "Ploi cannot reach it."
        content.body = QStringLiteral("Ploi cannot reach ") + server.ipAddress.value_or(QStringLiteral("it"));
        if (change.unreachableSince)
            content.body += QStringLiteral(" since ") + ClockTime::format(*change.unreachableSince);
        content.body += QLatin1Char('.');
        content.soundName = unreachableSound;
    }
    content.subtitle = accountName.value_or(QString());
    content.userInfo = { { QStringLiteral("openServerID"), server.id } };

    // One notification per server: a newer one replaces the older.
    m_center->post(QStringLiteral("server-%1").arg(server.id), content);
}

QString Notifier::formatDowntime(double seconds)
{
    // NaN and anything under a minute become 60 seconds, and 1e15 caps the value so the cast to
    // qint64 cannot overflow. For example, 93784 seconds is 1563 minutes, which gives parts {1, 2,
    // 3} and the text "1 day, 2 hours".
    const double clamped = std::isnan(seconds) ? 60.0 : std::max(seconds, 60.0);
    const auto minutes = qint64(std::floor(std::min(clamped, 1e15) / 60.0));
    const qint64 parts[] = { minutes / 1440, minutes % 1440 / 60, minutes % 60 };
    const QString words[][2] = { { QStringLiteral("day"), QStringLiteral("days") },
        { QStringLiteral("hour"), QStringLiteral("hours") }, { QStringLiteral("minute"), QStringLiteral("minutes") } };
    // The largest unit that is not zero and the one after it; zero units are left out.
    int first = 0;
    // This loop ends because the clamp above makes minutes at least 1, so at least one part is
    // non-zero.
    while (parts[first] == 0)
        ++first;
    QStringList shown;
    // Only two consecutive slots are looked at. For 1 day, 0 hours and 5 minutes the window holds
    // the day and the zero hour, so the result is just "1 day".
    for (int i = first; i < std::min(first + 2, 3); ++i) {
        if (parts[i] != 0)
            shown.append(unit(parts[i], words[i][0], words[i][1]));
    }
    return shown.join(QStringLiteral(", "));
}

void Notifier::handleClick(const QVariantMap &userInfo)
{
    // Reachability entries are checked first; such a click only opens the dashboard and returns
    // even when there is no OpenURL callback.
    if (const auto serverID = integerValue(userInfo, QStringLiteral("openServerID"))) {
        if (m_openURL)
            m_openURL(PloiDashboard::server(*serverID));
        return;
    }
    const auto serverID = integerValue(userInfo, QStringLiteral("serverID"));
    const auto siteID = integerValue(userInfo, QStringLiteral("siteID"));
    // A deploy click needs both ids as integers; otherwise it does nothing.
    if (!serverID || !siteID)
        return;
    std::optional<QString> deploymentID;
    const QVariant deployment = userInfo.value(QStringLiteral("deploymentID"));
    // The deployment id is taken only when it is a string; any other type opens the site without a
    // deployment.
    if (deployment.typeId() == QMetaType::QString)
        deploymentID = deployment.toString();
    // If setOpenDeploy was never called, the click does nothing.
    if (m_openDeploy)
        m_openDeploy(*serverID, *siteID, deploymentID);
}

} // namespace vantry
