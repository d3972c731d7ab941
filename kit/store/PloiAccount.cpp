/*
 * Converts accounts to and from the stored form, a JSON array of objects holding id, name and
 * colour strings, and makes new account ids. Decoding is all-or-nothing: decode rejects any
 * element that lacks a key, has a non-string value or names an unknown colour, and decodeList then
 * rejects the whole list.
 */
#include "kit/store/PloiAccount.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QUuid>

namespace vantry {

QJsonObject PloiAccount::toJson() const
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("color"), rawValue(color)}};
}

std::optional<PloiAccount> PloiAccount::decode(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue name = object.value(QStringLiteral("name"));
    const QJsonValue color = object.value(QStringLiteral("color"));
    // A missing key reads as an undefined value, so it fails this type check like a wrong type
    // does.
    if (!id.isString() || !name.isString() || !color.isString())
        return std::nullopt;
    const std::optional<AccountColor> parsedColor = accountColorFromRawValue(color.toString());
    if (!parsedColor)
        return std::nullopt;
    return PloiAccount{id.toString(), name.toString(), *parsedColor};
}

std::optional<QList<PloiAccount>> PloiAccount::decodeList(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // Invalid JSON and a valid top-level object or scalar both give nullopt; an empty array gives
    // an empty list.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<PloiAccount> accounts;
    const QJsonArray array = document.array();
    accounts.reserve(array.size());
    for (const QJsonValue &element : array) {
        std::optional<PloiAccount> account = decode(element);
        // One bad element throws away everything decoded so far.
        if (!account)
            return std::nullopt;
        accounts.append(std::move(*account));
    }
    return accounts;
}

QByteArray PloiAccount::encodeList(const QList<PloiAccount> &accounts)
{
    QJsonArray array;
    for (const PloiAccount &account : accounts)
        array.append(account.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QString PloiAccount::makeID()
{
    // createUuid gives a random UUID; WithoutBraces gives its 36-character form, which is then
    // upper-cased.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

size_t qHash(const PloiAccount &account, size_t seed)
{
    // Hashes the same three fields the defaulted operator== compares, the colour by its raw value,
    // so equal accounts hash alike.
    return qHashMulti(seed, account.id, account.name, rawValue(account.color));
}

} // namespace vantry
