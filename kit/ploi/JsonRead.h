#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Small readers shared by the decoders: each answers none unless the value has exactly the wanted JSON type.
namespace vantry::json {

std::optional<QString> string(const QJsonValue &v);
/// A JSON number that is a whole number in the 64-bit range; 1.5 is not an integer.
std::optional<qint64> integer(const QJsonValue &v);
std::optional<bool> boolean(const QJsonValue &v);
/// A record id as text: a JSON string unchanged, or a JSON integer in decimal.
std::optional<QString> idText(const QJsonValue &v);
/// The body as a JSON object, or none when it is not one. Invalid UTF-8 is read with U+FFFD in place of the bad
/// bytes, so one broken character in a name or a log does not cost the whole answer.
std::optional<QJsonObject> object(const QByteArray &body);

/// True when the key is absent or holds null: the one case in which a strict optional field is simply none.
inline bool isAbsent(const QJsonValue &v) { return v.isUndefined() || v.isNull(); }

/// Strict optional text: none when absent or null; a failure (empty outer optional) when of another type.
std::optional<std::optional<QString>> strictString(const QJsonValue &v);

} // namespace vantry::json
