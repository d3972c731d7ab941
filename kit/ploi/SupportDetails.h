#pragma once

#include <QString>
#include <QUrl>

namespace vantry {

/// The version field, the two-line diagnostic text and the support mail link of the About tab.
struct SupportDetails
{
    QString version; ///< "1.4 (27)"
    QString text;    ///< "Vantry 1.4 (27)\nDebian GNU/Linux 12.0"

    static const QString email;

    /// `systemName` is the operating system's name ("Debian GNU/Linux"); the numbers are its version.
    SupportDetails(const QString &shortVersion, const QString &build, const QString &systemName, int major, int minor,
                   int patch);
    /// The running system, read from the platform (distribution name and version).
    static SupportDetails forRunningSystem(const QString &shortVersion, const QString &build);

    QUrl mailURL() const;

    bool operator==(const SupportDetails &) const = default;
};

} // namespace vantry
