/*
 * Builds links into Ploi's web panel, all through onPloi, which fixes the https scheme and the
 * ploi.io host and sets only the path.
 */
#include "kit/ploi/PloiDashboard.h"

namespace vantry {

namespace {

// Ploi's one host: the API root is derived from it too.
QUrl onPloi(const QString &path)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QStringLiteral("ploi.io"));
    url.setPath(path);
    return url;
}

} // namespace

const QUrl &PloiDashboard::home()
{
    // Built once, on the first call, and kept for the program's life, so the returned reference
    // stays valid.
    static const QUrl url = onPloi(QStringLiteral("/panel"));
    return url;
}

const QUrl &PloiDashboard::apiKeys()
{
    static const QUrl url = onPloi(QStringLiteral("/profile/api-keys"));
    return url;
}

QUrl PloiDashboard::server(qint64 serverID)
{
    return onPloi(QStringLiteral("/panel/servers/") + QString::number(serverID));
}

QUrl PloiDashboard::site(qint64 serverID, qint64 siteID)
{
    return onPloi(QStringLiteral("/panel/servers/") + QString::number(serverID) + QStringLiteral("/sites/")
        + QString::number(siteID));
}

} // namespace vantry
