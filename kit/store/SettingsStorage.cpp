#include "kit/store/SettingsStorage.h"

namespace vantry {

QString SettingsStorage::SaveError::userMessage() const
{
    return QStringLiteral("Vantry could not save its settings: ") + m_reason;
}

void SettingsStorage::save(const QString &key, const QVariant &value)
{
    // Not object(): that may answer with a default or a command-line value, which must not reach the file.
    const std::optional<QVariant> before = storedObject(key);
    set(key, value);
    if (sync())
        return;
    const QString reason = syncFailure();
    set(key, before.value_or(QVariant()));
    throw SaveError(reason);
}

} // namespace vantry
