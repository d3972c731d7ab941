#include "platform/UserDefaults.h"

#include <QSettings>

namespace vantry {

UserDefaults::UserDefaults(std::unique_ptr<QSettings> settings) : m_settings(std::move(settings)) {}
UserDefaults::~UserDefaults() = default;

std::unique_ptr<UserDefaults> UserDefaults::standard()
{
    return atPath(QString());
}

std::unique_ptr<UserDefaults> UserDefaults::suite(const QString &name)
{
    Q_UNUSED(name);
    return nullptr;
}

std::unique_ptr<UserDefaults> UserDefaults::atPath(const QString &filePath)
{
    return std::unique_ptr<UserDefaults>(
        new UserDefaults(std::make_unique<QSettings>(filePath, QSettings::IniFormat)));
}

QVariantMap UserDefaults::parseArguments(const QStringList &arguments)
{
    Q_UNUSED(arguments);
    return {};
}

void UserDefaults::setArgumentDomain(const QVariantMap &values) { m_arguments = values; }
void UserDefaults::registerDefaults(const QVariantMap &values) { m_registered.insert(values); }

std::optional<QVariant> UserDefaults::object(const QString &key) const
{
    Q_UNUSED(key);
    return std::nullopt;
}

std::optional<QByteArray> UserDefaults::data(const QString &key) const
{
    Q_UNUSED(key);
    return std::nullopt;
}

std::optional<QVariantList> UserDefaults::array(const QString &key) const
{
    Q_UNUSED(key);
    return std::nullopt;
}

std::optional<QString> UserDefaults::string(const QString &key) const
{
    Q_UNUSED(key);
    return std::nullopt;
}

bool UserDefaults::boolValue(const QString &key) const
{
    Q_UNUSED(key);
    return false;
}

double UserDefaults::doubleValue(const QString &key) const
{
    Q_UNUSED(key);
    return 0;
}

qint64 UserDefaults::integerValue(const QString &key) const
{
    Q_UNUSED(key);
    return 0;
}

void UserDefaults::set(const QString &key, const QVariant &value)
{
    Q_UNUSED(key);
    Q_UNUSED(value);
}

void UserDefaults::remove(const QString &key) { Q_UNUSED(key); }

bool UserDefaults::sync()
{
    return true;
}

QString UserDefaults::filePath() const
{
    return m_settings->fileName();
}

} // namespace vantry
