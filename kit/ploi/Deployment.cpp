/*
 * Decodes one Ploi deployment object from JSON and derives the short texts shown for it: the first
 * line of the commit message, a seven-character hash and the two joined.
 */
#include "kit/ploi/Deployment.h"

#include "kit/ploi/DateParsing.h"
#include "kit/ploi/JsonRead.h"
#include "kit/ploi/TextRules.h"

#include <QJsonObject>
#include <QRegularExpression>

namespace vantry {

std::optional<Deployment> Deployment::decode(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject o = json.toObject();
    const std::optional<QString> id = json::idText(o.value(u"id"));
    // An object without a usable id is rejected; every other field is optional, and a missing
    // status is parsed from an empty string.
    if (!id)
        return std::nullopt;
    // The human-readable source is used whenever it is present.
    auto source = json::string(o.value(u"human_source"));
    if (!source)
        source = json::string(o.value(u"source"));
    return Deployment{
        .id = *id,
        .status = DeploymentStatus::parse(json::string(o.value(u"status")).value_or(QString())),
        .commitHash = json::string(o.value(u"commit_hash")),
        .commitMessage = json::string(o.value(u"commit_message")),
        .source = source,
        .createdAt = parseDate(json::string(o.value(u"created_at"))),
    };
}

std::optional<QString> Deployment::subject() const
{
    if (!commitMessage)
        return std::nullopt;
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\n\r\x0B\f\u0085\u2028\u2029]"));
    // Splits on CRLF and on single-character line breaks and drops empty pieces, so a message that
    // starts with blank lines still yields its first line of text.
    const QStringList lines = commitMessage->split(lineBreak, Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return std::nullopt;
    const QString first = text::trimmedBlanks(lines.first());
    if (first.isEmpty())
        return std::nullopt;
    return first;
}

std::optional<QString> Deployment::shortHash() const
{
    if (!commitHash || commitHash->isEmpty())
        return std::nullopt;
    // A hash shorter than seven characters is returned whole.
    return commitHash->left(7);
}

std::optional<QString> Deployment::summary() const
{
    QStringList parts;
    if (const auto s = subject())
        parts.append(*s);
    if (const auto h = shortHash())
        parts.append(*h);
    if (parts.isEmpty())
        return std::nullopt;
    // For example, subject "Fix login" and hash "abcdef0123" give "Fix login · abcdef0"; when only
    // one part exists, it is returned alone.
    return parts.join(QStringLiteral(" \u00B7 "));
}

size_t qHash(const Deployment &d, size_t seed)
{
    return qHashMulti(seed, d.id, d.status, optionalHash(d.commitHash), optionalHash(d.commitMessage),
                      optionalHash(d.source), optionalHash(d.createdAt));
}

} // namespace vantry
