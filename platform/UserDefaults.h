#pragma once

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
class UserDefaults
{
public:
    /// The application's own store ("com.corvanek.vantry").
    static std::unique_ptr<UserDefaults> standard();
    /// A named suite beside the standard store; null when the name is not a plain file name or is the
    /// standard store's own.
    static std::unique_ptr<UserDefaults> suite(const QString &name);
    /// A store backed by the given file (tests).
    static std::unique_ptr<UserDefaults> atPath(const QString &filePath);

    ~UserDefaults();

    /// `-Key value` pairs of a command line (the first element, the program, is skipped). "YES"/"NO" stay texts;
    /// typed reads interpret them.
    static QVariantMap parseArguments(const QStringList &arguments);
    void setArgumentDomain(const QVariantMap &values);
    void registerDefaults(const QVariantMap &values);

    /// The value from the argument domain, the file, or the registered defaults, in that order; none when absent.
    std::optional<QVariant> object(const QString &key) const;
    /// Typed reads: none when the key is absent or holds a value of another type.
    std::optional<QByteArray> data(const QString &key) const;
    std::optional<QVariantList> array(const QString &key) const;
    std::optional<QString> string(const QString &key) const;

    /// Lenient reads as the platform does them: a missing key gives false / 0; texts such as "YES", "true",
    /// "1", "120" are read as their value.
    bool boolValue(const QString &key) const;
    double doubleValue(const QString &key) const;
    qint64 integerValue(const QString &key) const;

    /// Stores the value; an invalid QVariant removes the key. The argument domain still wins for reads.
    void set(const QString &key, const QVariant &value);
    void remove(const QString &key);
    /// Writes pending changes to disk atomically (they are also written soon after, and when the object goes);
    /// false when the file cannot be written, and from then on for this object.
    bool sync();
    QString filePath() const;

private:
    explicit UserDefaults(std::unique_ptr<QSettings> settings);

    std::unique_ptr<QSettings> m_settings;
    QVariantMap m_registered;
    QVariantMap m_arguments;
};

} // namespace vantry
