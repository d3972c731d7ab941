#pragma once

#include <QString>

#include <optional>

namespace vantry {

/// The application's fixed facts, read by the names of the platform's bundle keys ("CFBundleShortVersionString").
/// The values are set when the build is configured (CMake cache variables), never at run time.
class BundleInfo
{
public:
    static inline const QString updateFeedKey = QStringLiteral("VantryUpdateFeedURL");
    static inline const QString updatePublicKeyKey = QStringLiteral("VantryUpdatePublicKey");

    /// "com.corvanek.vantry".
    static QString identifier();
    /// The text under the key; none for a key this build does not carry. A key configured empty answers the
    /// empty text.
    static std::optional<QString> value(const QString &key);
};

} // namespace vantry
