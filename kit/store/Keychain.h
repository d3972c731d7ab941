#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

namespace vantry {

/// Generic secrets in the desktop's secret store, one item per account name under one service.
/// Every call is awaitable and gives up with a KeychainError after the time limit, so a store that never
/// answers (a locked keyring waiting for its prompt, a hung daemon) cannot hang its caller. A call given up on may
/// still be carried out later; the calls on one item always take effect in the order they were made.
class Keychain
{
public:
    static constexpr std::chrono::milliseconds defaultTimeLimit{20000};

    explicit Keychain(QString service = QStringLiteral("com.corvanek.vantry"),
                      std::chrono::milliseconds timeLimit = defaultTimeLimit);

    const QString &service() const { return m_service; }
    std::chrono::milliseconds timeLimit() const { return m_timeLimit; }

    /// The item's text; none when there is no item or its data is not UTF-8. Throws KeychainError.
    QCoro::Task<std::optional<QString>> read(QString account) const;
    /// Stores the value, replacing an existing item's. Throws KeychainError.
    QCoro::Task<void> write(QString value, QString account) const;
    /// Deletes the item (`delete` is a C++ keyword); an item that does not exist is no failure.
    /// Throws KeychainError.
    QCoro::Task<void> remove(QString account) const;

private:
    QString m_service;
    std::chrono::milliseconds m_timeLimit;
};

} // namespace vantry
