#include "kit/ploi/SupportDetails.h"

#include <QSysInfo>
#include <QUrlQuery>
#include <QVersionNumber>

namespace vantry {

const QString SupportDetails::email = QStringLiteral("support@vantry.app");

SupportDetails::SupportDetails(const QString &shortVersion, const QString &build, const QString &systemName,
                               int major, int minor, int patch)
    : version(shortVersion + QStringLiteral(" (") + build + u')')
{
    QString systemVersion = QString::number(major) + u'.' + QString::number(minor);
    if (patch != 0)
        systemVersion += u'.' + QString::number(patch);
    text = QStringLiteral("Vantry ") + version + u'\n' + systemName + u' ' + systemVersion;
}

SupportDetails SupportDetails::forRunningSystem(const QString &shortVersion, const QString &build)
{
    // productType is the distribution's id ("debian"); the pretty name without its version reads best.
    QString name = QSysInfo::prettyProductName();
    const QString productVersion = QSysInfo::productVersion();
    const qsizetype at = name.indexOf(productVersion);
    if (!productVersion.isEmpty() && productVersion != u"unknown" && at > 0)
        name = name.left(at).trimmed();
    const QVersionNumber number = QVersionNumber::fromString(productVersion);
    return SupportDetails(shortVersion, build, name, number.majorVersion(), number.minorVersion(),
                          number.microVersion());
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
