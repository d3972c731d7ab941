/*
 * Answers lookups by bundle key from a table built once from values fixed when the build is
 * configured. value returns the table's text as it stands. identifier reads the same configured
 * value but substitutes a default when it is empty.
 */
#include "platform/BundleInfo.h"

#include "BundleInfoValues.h"

#include <QHash>

namespace vantry {

namespace {

const QHash<QString, QString> &values()
{
    // The table is built on the first call. A macro configured empty yields empty text, not none.
    // Any key outside the table yields none.
    static const QHash<QString, QString> table {
        { QStringLiteral("CFBundleIdentifier"), QString::fromUtf8(VANTRY_BUNDLE_IDENTIFIER) },
        { QStringLiteral("CFBundleName"), QStringLiteral("Vantry") },
        { QStringLiteral("CFBundleDisplayName"), QString::fromUtf8(VANTRY_BUNDLE_DISPLAY_NAME) },
        { QStringLiteral("CFBundleShortVersionString"), QString::fromUtf8(VANTRY_BUNDLE_SHORT_VERSION) },
        { QStringLiteral("CFBundleVersion"), QString::fromUtf8(VANTRY_BUNDLE_VERSION) },
        { QStringLiteral("NSHumanReadableCopyright"), QString::fromUtf8(VANTRY_BUNDLE_COPYRIGHT) },
        { QStringLiteral("VantryWebsiteURL"), QString::fromUtf8(VANTRY_BUNDLE_WEBSITE_URL) },
        { BundleInfo::updateFeedKey, QString::fromUtf8(VANTRY_BUNDLE_UPDATE_FEED_URL) },
        { BundleInfo::updatePublicKeyKey, QString::fromUtf8(VANTRY_BUNDLE_UPDATE_PUBLIC_KEY) },
    };
    return table;
}

} // namespace

QString BundleInfo::identifier()
{
    const QString configured = QString::fromUtf8(VANTRY_BUNDLE_IDENTIFIER);
    // Unlike value for the identifier key, this never returns empty text.
    return configured.isEmpty() ? QStringLiteral("com.corvanek.vantry") : configured;
}

std::optional<QString> BundleInfo::value(const QString &key)
{
    const auto found = values().constFind(key);
    if (found == values().constEnd())
        return std::nullopt;
    return *found;
}

} // namespace vantry
