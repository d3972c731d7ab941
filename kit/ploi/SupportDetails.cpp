/*
 * Builds the About tab's version string and diagnostic text, and a mailto link whose subject and
 * body carry them.
 */
#include "kit/ploi/SupportDetails.h"

#include <QUrlQuery>

namespace vantry {

const QString SupportDetails::email = QStringLiteral("support@vantry.app");

SupportDetails::SupportDetails(const QString &shortVersion, const QString &build, const QString &system)
    : version(shortVersion + QStringLiteral(" (") + build + u')')
    , text(QStringLiteral("Vantry ") + version + u'\n' + system)
{
}

QUrl SupportDetails::mailURL() const
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(email);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), QStringLiteral("Vantry ") + version);
    query.addQueryItem(QStringLiteral("body"), QStringLiteral("\n\n--\n") + text);
    url.setQuery(query);
    return url;
}

} // namespace vantry
