#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace vantry {

/// The running system's name and version as the system itself states them: os-release's PRETTY_NAME (or NAME and
/// VERSION_ID), with the version refined by the distribution's own version file where that is more precise
/// ("Debian GNU/Linux 12.11 (bookworm)" where os-release says only 12).
class SystemRelease
{
public:
    struct Files
    {
        /// The first of these that can be read is the os-release file.
        QStringList osRelease { QStringLiteral("/etc/os-release"), QStringLiteral("/usr/lib/os-release") };
        /// Where a distribution keeps its own version file, `<ID>_version` (Debian's /etc/debian_version).
        QString versionFolder = QStringLiteral("/etc");
    };

    /// The running system's line, from the standard places.
    static QString describe();
    static QString describe(const Files &files);
    /// The KEY=value assignments of an os-release text, with their quotes and escapes removed.
    static QHash<QString, QString> parseOsRelease(const QByteArray &text);
};

} // namespace vantry
