/*
 * Implements the typed JSON readers. Each one checks the value's exact JSON type and answers none
 * on a mismatch, so decoders can tell a wrongly typed field apart. idText is built on string and
 * integer, object parses a whole response body, and strictString uses a nested optional to keep
 * absent or null apart from a wrong type.
 */
#include "kit/ploi/JsonRead.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QVariant>

#include <cmath>

namespace vantry::json {

std::optional<QString> string(const QJsonValue &v)
{
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

std::optional<qint64> integer(const QJsonValue &v)
{
    if (!v.isDouble())
        return std::nullopt;
    // Qt keeps integer literals that fit in 64 bits exact; only the others arrive as doubles.
    const QVariant variant = v.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    const double d = v.toDouble();
    // 2^63 itself is excluded because it does not fit in qint64. For example, 1e19 and 2.5 give
    // none, while -2^63 passes.
    if (!std::isfinite(d) || d != std::trunc(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<qint64>(d);
}

std::optional<bool> boolean(const QJsonValue &v)
{
    if (!v.isBool())
        return std::nullopt;
    return v.toBool();
}

std::optional<QString> idText(const QJsonValue &v)
{
    if (auto text = string(v))
        return text;
    if (const auto number = integer(v))
        return QString::number(*number);
    return std::nullopt;
}

std::optional<QJsonObject> object(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument doc
        = QJsonDocument::fromJson(body.isValidUtf8() ? body : QString::fromUtf8(body).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

std::optional<std::optional<QString>> strictString(const QJsonValue &v)
{
    // The outer value is present and the inner one is none, so a missing field still lets its
    // record decode.
    if (isAbsent(v))
        return std::optional<QString>{};
    if (!v.isString())
        return std::nullopt;
    return std::optional<QString>{v.toString()};
}

} // namespace vantry::json
