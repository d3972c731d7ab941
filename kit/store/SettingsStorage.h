#pragma once

#include "kit/Error.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

namespace vantry {

/// Where the store keeps its accounts and favourites between runs. The platform's user defaults implement it.
class SettingsStorage
{
public:
    /// A save that did not reach the disk: "Vantry could not save its settings: <reason>".
    class SaveError : public Error
    {
    public:
        explicit SaveError(QString reason) : m_reason(std::move(reason)) {}
        QString userMessage() const override;
        const QString &reason() const { return m_reason; }

    private:
        QString m_reason;
    };

    virtual ~SettingsStorage() = default;

    /// None when the key is absent. May answer from values that are never written (such as defaults).
    virtual std::optional<QVariant> object(const QString &key) const = 0;
    /// The value the file holds, or will hold after the next sync(); none when it holds nothing under the key.
    virtual std::optional<QVariant> storedObject(const QString &key) const = 0;
    /// None when the key is absent or holds another type.
    virtual std::optional<QByteArray> data(const QString &key) const = 0;
    virtual std::optional<QVariantList> array(const QString &key) const = 0;
    /// An invalid value removes the key. Kept in memory until the next sync().
    virtual void set(const QString &key, const QVariant &value) = 0;
    /// Writes every pending change now; false when it could not, with the reason in syncFailure().
    virtual bool sync() = 0;
    virtual QString syncFailure() const = 0;
    /// Some of the stored file could not be read when it was loaded.
    virtual bool hadUnreadableContent() const = 0;
    /// The stored file was there but could not be read at all when it was loaded: the file and the system's reason.
    /// Nothing is written to it then.
    virtual std::optional<QString> loadFailure() const = 0;
    /// Copies the stored file, as it is on disk now, to a new file beside it named after `now` that replaces
    /// nothing; that file's path, or none when no copy could be made. When the newest such copy already holds the
    /// same content, that copy's path, and nothing is written.
    virtual std::optional<QString> keepCopy(const QDateTime &now) const = 0;

    /// Stores the value and syncs. When that fails, puts back what the file held under the key before, or its
    /// absence (so no later sync writes this value, nor a default standing in for the key), and throws SaveError.
    void save(const QString &key, const QVariant &value);
};

} // namespace vantry
