#pragma once

#include <QString>
#include <QUrl>

namespace vantry {

/// The version field, the two-line diagnostic text and the support mail link of the About tab.
struct SupportDetails
{
    QString version; ///< "1.4 (27)"
    QString text;    ///< "Vantry 1.4 (27)\nDebian GNU/Linux 12.11 (bookworm)"

    static const QString email;

    /// `system` names the operating system and its version as the system states them ("Debian GNU/Linux 12.11").
    SupportDetails(const QString &shortVersion, const QString &build, const QString &system);

    QUrl mailURL() const;

    bool operator==(const SupportDetails &) const = default;
};

} // namespace vantry
