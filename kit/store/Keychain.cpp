#include "kit/store/Keychain.h"

#include "kit/store/KeychainError.h"

namespace vantry {

Keychain::Keychain(QString service, std::chrono::milliseconds timeLimit)
    : m_service(std::move(service)), m_timeLimit(timeLimit)
{
}

QCoro::Task<std::optional<QString>> Keychain::read(QString account) const
{
    Q_UNUSED(account);
    co_return std::nullopt;
}

QCoro::Task<void> Keychain::write(QString value, QString account) const
{
    Q_UNUSED(value);
    Q_UNUSED(account);
    co_return;
}

QCoro::Task<void> Keychain::remove(QString account) const
{
    Q_UNUSED(account);
    co_return;
}

} // namespace vantry
