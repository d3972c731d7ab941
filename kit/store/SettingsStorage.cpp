#include "kit/store/SettingsStorage.h"

namespace vantry {

QString SettingsStorage::SaveError::userMessage() const
{
    return QStringLiteral("Vantry could not save its settings: ") + m_reason;
}

void SettingsStorage::save(const QString &key, const QVariant &value)
{
    const std::optional<QVariant> before = object(key);
    set(key, value);
    if (sync())
        return;
    const QString reason = syncFailure();
    set(key, before.value_or(QVariant()));
    throw SaveError(reason);
}

} // namespace vantry
