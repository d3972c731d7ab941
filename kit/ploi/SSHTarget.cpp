/*
 * Turns an SSH destination into an argument list, a display command or an ssh URL, and builds a
 * Server's target.
 */
#include "kit/ploi/SSHTarget.h"

#include "kit/ploi/Server.h"

namespace vantry {

QStringList SSHTarget::arguments() const
{
    QStringList args{QStringLiteral("ssh")};
    // 22 is ssh's default port and needs no flag; port 2222 gives "ssh -p 2222 user@host".
    if (port != 22)
        args << QStringLiteral("-p") << QString::number(port);
    args << user + u'@' + host;
    return args;
}

QString SSHTarget::command() const
{
    return arguments().join(u' ');
}

QUrl SSHTarget::url() const
{
    // A host with ':' is bracketed as an IPv6 literal so its colons are not read as the port
    // separator.
    const QString hostPart = host.contains(u':') ? u'[' + host + u']' : host;
    const QUrl url(QStringLiteral("ssh://") + user + u'@' + hostPart + u':' + QString::number(port));
    // A host carrying '/', '?', '#' or '@' would parse as a different destination; such a URL is refused, not opened.
    const bool sameShape = url.isValid() && url.userName() == user && url.password().isEmpty() && url.port() == port
        && url.path().isEmpty() && !url.hasQuery() && !url.hasFragment();
    return sameShape ? url : QUrl();
}

std::optional<SSHTarget> Server::sshTarget() const
{
    if (!ipAddress)
        return std::nullopt;
    return SSHTarget{.user = QStringLiteral("ploi"), .host = *ipAddress, .port = sshPort};
}

} // namespace vantry
