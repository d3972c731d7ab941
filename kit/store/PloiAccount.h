#pragma once

#include "kit/store/AccountColor.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace vantry {

/// One Ploi account as the user added it. The token is not part of it: it lives in the TokenStore under `id`.
struct PloiAccount
{
    QString id; ///< upper-case UUID, 36 characters; never changes
    QString name;
    AccountColor color = AccountColor::blue;

    /// {"id": …, "name": …, "color": …}
    QJsonObject toJson() const;
    /// Strict: all three keys with the right types and a known colour; other keys are ignored.
    static std::optional<PloiAccount> decode(const QJsonValue &json);

    /// The stored list: a JSON array of accounts. Fails as a whole when any element fails.
    static std::optional<QList<PloiAccount>> decodeList(const QByteArray &data);
    static QByteArray encodeList(const QList<PloiAccount> &accounts);

    /// A fresh account id: a random UUID in upper case without braces.
    static QString makeID();

    bool operator==(const PloiAccount &) const = default;
};

size_t qHash(const PloiAccount &account, size_t seed = 0);

} // namespace vantry
