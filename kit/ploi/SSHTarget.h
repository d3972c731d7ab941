#pragma once

#include <QStringList>
#include <QUrl>

namespace vantry {

/// An SSH destination. The host is kept exactly as Ploi sent it; nothing here is ever passed through a shell.
struct SSHTarget
{
    QString user;
    QString host;
    qint64 port = 22;

    /// "ssh", then "-p" and the port unless it is 22, then user@host (never bracketed).
    QStringList arguments() const;
    /// The arguments joined by single spaces, unquoted: for display and copying only.
    QString command() const;
    /// ssh://user@host:port, the port always written, a host containing ':' wrapped in brackets. Invalid (empty)
    /// when the host or port cannot be written into an ssh URL as they are (spaces, '/', an already bracketed host,
    /// a port out of range); every IPv4 and IPv6 address gives a valid URL.
    QUrl url() const;

    bool operator==(const SSHTarget &) const = default;
};

} // namespace vantry
