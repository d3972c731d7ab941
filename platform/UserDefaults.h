#pragma once

#include "kit/store/SettingsStorage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

class QSettings;

namespace vantry {

/// Settings in the manner of the platform's user defaults: one file per suite, registered defaults that answer
/// absent keys and are never written, and a volatile argument domain from `-Key value` pairs that wins over both.
/// Values keep their type across a save and a reload (an integer stays an integer, data stays data): each is
/// written as a tagged QDataStream form of its QVariant, since QSettings' INI files would turn numbers into texts.
/// Files: $XDG_CONFIG_HOME/com.corvanek.vantry.conf, and <suite>.conf beside it. Writes replace the file
/// atomically (QSettings writes a temporary file and renames it).
class UserDefaults : public SettingsStorage
{
public:
    /// The application's own store ("com.corvanek.vantry").
    static std::unique_ptr<UserDefaults> standard();
    /// A named suite beside the standard store; null when the name is not a plain file name or is the
    /// standard store's own.
    static std::unique_ptr<UserDefaults> suite(const QString &name);
    /// A store backed by the given file (tests).
    static std::unique_ptr<UserDefaults> atPath(const QString &filePath);

    ~UserDefaults() override;

    /// `-Key value` pairs of a command line (the first element, the program, is skipped). "YES"/"NO" stay texts;
    /// typed reads interpret them.
    static QVariantMap parseArguments(const QStringList &arguments);
    void setArgumentDomain(const QVariantMap &values);
    void registerDefaults(const QVariantMap &values);

    /// The value from the argument domain, the file, or the registered defaults, in that order; none when absent.
    std::optional<QVariant> object(const QString &key) const override;
    /// The file's value alone (with changes not yet synced).
    std::optional<QVariant> storedObject(const QString &key) const override;
    /// Typed reads: none when the key is absent or holds a value of another type.
    std::optional<QByteArray> data(const QString &key) const override;
    std::optional<QVariantList> array(const QString &key) const override;
    std::optional<QString> string(const QString &key) const;

    /// Lenient reads as the platform does them: a missing key gives false / 0; texts such as "YES", "true",
    /// "1", "120" are read as their value.
    bool boolValue(const QString &key) const;
    double doubleValue(const QString &key) const;
    qint64 integerValue(const QString &key) const;

    /// Stores the value; an invalid QVariant removes the key. The argument domain still wins for reads.
    void set(const QString &key, const QVariant &value) override;
    void remove(const QString &key);
    /// Writes pending changes to disk atomically (they are also written soon after, and when the object goes);
    /// false when this write did not reach the disk. Changes that could not be written stay pending. A file that
    /// could not be read when it was loaded is never written: its changes stay in memory.
    bool sync() override;
    /// Why the last sync() failed: the file and the system's reason.
    QString syncFailure() const override { return m_syncFailure; }
    /// Part of the file could not be parsed when it was loaded (its readable values are kept).
    bool hadUnreadableContent() const override { return m_hadUnreadableContent; }
    /// The file exists but could not be opened for reading (no permission, not a file).
    std::optional<QString> loadFailure() const override { return m_loadFailure; }
    /// Copies the file to "<name>.unreadable-<UTC time>[-n].conf" beside it, never over an existing file; unless
    /// the newest of those copies holds the same bytes, which is then the copy.
    std::optional<QString> keepCopy(const QDateTime &now) const override;
    QString filePath() const;

private:
    explicit UserDefaults(std::unique_ptr<QSettings> settings);
    static std::unique_ptr<QSettings> open(const QString &filePath);
    QString failureReason() const;
    std::optional<QString> newestCopy() const;

    std::unique_ptr<QSettings> m_settings;
    QString m_syncFailure;
    bool m_hadUnreadableContent = false;
    std::optional<QString> m_loadFailure;
    // While the file could not be read: the changes made since, an invalid value for a removed key. They never reach
    // QSettings, which would write them over the content it could not read.
    QVariantMap m_heldBack;
    QVariantMap m_registered;
    QVariantMap m_arguments;
};

} // namespace vantry
