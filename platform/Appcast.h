#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace vantry {

/// One release in an update feed (RSS 2.0 with the "sparkle" namespace, the common appcast format).
struct AppcastItem
{
    QString title;
    QString version;      ///< what releases are compared by: the short version string, else the build version
    QUrl releaseNotes;
    QUrl downloadURL;
    QByteArray signature; ///< base64 Ed25519 signature of the download ("edSignature")

    bool operator==(const AppcastItem &) const = default;
};

namespace Appcast {

/// The items of a feed; none when the text is not an RSS feed. Items without a download or a version are skipped.
std::optional<QList<AppcastItem>> parse(const QByteArray &xml);
/// Numeric, component-wise comparison ("1.10" is newer than "1.9"); negative when a is older.
int compareVersions(const QString &a, const QString &b);
std::optional<AppcastItem> newest(const QList<AppcastItem> &items);

} // namespace Appcast

/// Ed25519 check of a detached signature; both the signature and the public key are base64 text.
bool verifyEd25519Signature(const QByteArray &data, const QByteArray &signatureBase64, const QByteArray &publicKeyBase64);

} // namespace vantry
