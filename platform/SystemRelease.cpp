/*
 * Builds a one-line system description from os-release: the first readable file of the list is
 * parsed into key/value pairs with shell-style unquoting, and its ID, VERSION_ID, NAME and
 * PRETTY_NAME are combined. When the distribution's <ID>_version file holds a dotted version that
 * extends VERSION_ID, that version replaces the short one. Otherwise the result is PRETTY_NAME,
 * then NAME with VERSION_ID, then NAME alone.
 */
#include "platform/SystemRelease.h"

#include <QFile>
#include <QRegularExpression>

#include <optional>

namespace vantry {

namespace {

std::optional<QByteArray> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// The shell-style value of one assignment: quoted in '…' or "…" (with \-escapes), or bare.
QString unquote(QStringView value)
{
    // Only a value wrapped in the same quote at both ends is unquoted; a mismatched pair such as
    // "abc' is kept as written, quotes included.
    if (value.size() >= 2 && value.front() == value.back() && (value.front() == u'"' || value.front() == u'\'')) {
        const bool escapes = value.front() == u'"';
        value = value.sliced(1, value.size() - 2);
        if (!escapes)
            return value.toString();
        QString text;
        for (qsizetype i = 0; i < value.size(); ++i) {
            // Inside double quotes a backslash is dropped and the next character kept as it is, so
            // "a\"b" gives a"b; a final lone backslash stays.
            if (value[i] == u'\\' && i + 1 < value.size())
                ++i;
            text += value[i];
        }
        return text;
    }
    return value.toString();
}

// The distribution's own version when it extends os-release's VERSION_ID ("12.11" for "12"); none otherwise (a
// codename such as "trixie/sid", or a version of another release).
std::optional<QString> preciseVersion(const QString &versionID, const QString &id, const QString &versionFolder)
{
    static const QRegularExpression safeID(QStringLiteral("^[a-z0-9._-]+$"));
    static const QRegularExpression dotted(QStringLiteral("^[0-9]+(\\.[0-9]+)+$"));
    // The ID becomes part of a file name, so it is limited to lower-case letters, digits, dot,
    // underscore and hyphen.
    if (versionID.isEmpty() || !safeID.match(id).hasMatch())
        return std::nullopt;
    const auto content = readFile(versionFolder + u'/' + id + QStringLiteral("_version"));
    if (!content)
        return std::nullopt;
    const QString version = QString::fromUtf8(*content).section(u'\n', 0, 0).trimmed();
    // Only the first line counts, and it must be dotted numbers that start with VERSION_ID and a
    // dot: for VERSION_ID 12, 12.11 passes, while 13.1, a bare 12 or trixie/sid do not.
    if (!dotted.match(version).hasMatch() || !version.startsWith(versionID + u'.'))
        return std::nullopt;
    return version;
}

} // namespace

QHash<QString, QString> SystemRelease::parseOsRelease(const QByteArray &text)
{
    QHash<QString, QString> values;
    for (const QString &rawLine : QString::fromUtf8(text).split(u'\n')) {
        const QString line = rawLine.trimmed();
        const qsizetype equals = line.indexOf(u'=');
        // Comment lines, lines without '=' and lines starting with '=' are skipped; a repeated key
        // keeps its last value.
        if (line.startsWith(u'#') || equals <= 0)
            continue;
        values.insert(line.left(equals), unquote(QStringView(line).sliced(equals + 1)));
    }
    return values;
}

QString SystemRelease::describe()
{
    return describe(Files {});
}

QString SystemRelease::describe(const Files &files)
{
    QHash<QString, QString> release;
    for (const QString &path : files.osRelease) {
        if (const auto text = readFile(path)) {
            // Stops at the first file that opens, even if it holds nothing useful; when none can
            // be read, every field is absent and the result is Linux.
            release = parseOsRelease(*text);
            break;
        }
    }
    // os-release's own defaults for absent fields.
    const QString name = release.value(QStringLiteral("NAME"), QStringLiteral("Linux"));
    const QString versionID = release.value(QStringLiteral("VERSION_ID"));
    const QString prettyName = release.value(QStringLiteral("PRETTY_NAME"));

    if (const auto precise = preciseVersion(versionID, release.value(QStringLiteral("ID")), files.versionFolder)) {
        // The precise version in place of the short one keeps the rest of the pretty name (the codename).
        const QRegularExpression shortVersion(
            u"(?<![\\w.])"_qs + QRegularExpression::escape(versionID) + u"(?![\\w.])"_qs);
        // The lookarounds match 12 only as a whole version, not inside 112 or 12.1, and every such
        // match is replaced. Debian GNU/Linux 12 (bookworm) becomes Debian GNU/Linux 12.11
        // (bookworm); a pretty name without it gives NAME and the precise version.
        if (prettyName.contains(shortVersion))
            return QString(prettyName).replace(shortVersion, *precise);
        return name + u' ' + *precise;
    }
    if (!prettyName.isEmpty())
        return prettyName;
    return versionID.isEmpty() ? name : name + u' ' + versionID;
}

} // namespace vantry
