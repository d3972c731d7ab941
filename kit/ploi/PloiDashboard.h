#pragma once

#include <QUrl>

namespace vantry {

/// Links into Ploi's web panel, on the same host as the API.
class PloiDashboard
{
public:
    PloiDashboard() = delete;

    /// https://ploi.io/panel
    static const QUrl &home();
    /// https://ploi.io/profile/api-keys
    static const QUrl &apiKeys();
    /// https://ploi.io/panel/servers/<serverID>
    static QUrl server(qint64 serverID);
    /// https://ploi.io/panel/servers/<serverID>/sites/<siteID>
    static QUrl site(qint64 serverID, qint64 siteID);
};

} // namespace vantry
