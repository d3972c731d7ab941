#include "platform/UserDefaults.h"

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

#include <cmath>
#include <limits>
#include <utility>

namespace vantry {

namespace {

const QString standardName = QStringLiteral("com.corvanek.vantry");

// QSettings' INI files keep only texts: an integer or a Boolean comes back as a string. So every value is
// written as one byte array holding a tag and the QVariant in QDataStream form, which keeps its exact type.
const QByteArray valueTag = QByteArrayLiteral("vantry-value:1:");
constexpr QDataStream::Version streamVersion = QDataStream::Qt_6_0;

QByteArray encode(const QVariant &value)
{
    QByteArray bytes = valueTag;
    QDataStream stream(&bytes, QIODevice::WriteOnly | QIODevice::Append);
    stream.setVersion(streamVersion);
    stream << value;
    return bytes;
}

// Values we did not write ourselves (a file edited by hand) are taken as they read: usually texts.
QVariant decode(const QVariant &stored)
{
    if (stored.metaType().id() != QMetaType::QByteArray)
        return stored;
    const QByteArray bytes = stored.toByteArray();
    if (!bytes.startsWith(valueTag))
        return stored;
    QDataStream stream(bytes.sliced(valueTag.size()));
    stream.setVersion(streamVersion);
    QVariant value;
    stream >> value;
    if (stream.status() != QDataStream::Ok || !stream.atEnd())
        return stored;
    return value;
}

bool isText(const QVariant &value)
{
    return value.metaType().id() == QMetaType::QString;
}

bool isNumber(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

bool isFloatingPoint(const QVariant &value)
{
    return value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float;
}

// The leading number of a text, as the platform reads numbers out of texts: "120" and " 12abc" give 120
// and 12; a text without a leading number gives 0.
double leadingDouble(const QString &text)
{
    static const QRegularExpression number(
        QStringLiteral(R"(^\s*[+-]?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?)"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured().trimmed().toDouble() : 0.0;
}

qint64 leadingInteger(const QString &text)
{
    static const QRegularExpression number(QStringLiteral(R"(^\s*([+-]?)(\d+))"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const qint64 value = (match.captured(1) + match.captured(2)).toLongLong(&ok);
    if (ok)
        return value;
    return match.captured(1) == u"-" ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
}

// "YES", "true", "1" and the like: after spaces, a sign and zeros, a Y, a T or a digit 1–9.
bool leadingBool(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    while (i < text.size() && text.at(i) == u'0')
        ++i;
    if (i == text.size())
        return false;
    const QChar c = text.at(i);
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

qint64 toInteger(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 9.2233720368547758e18)
        return std::numeric_limits<qint64>::max();
    if (value <= -9.2233720368547758e18)
        return std::numeric_limits<qint64>::min();
    return qint64(value);
}

QString configDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

} // namespace

UserDefaults::UserDefaults(std::unique_ptr<QSettings> settings) : m_settings(std::move(settings))
{
    // QSettings parses lazily; reading every key now shows whether some of the file could not be read.
    m_settings->allKeys();
    m_hadUnreadableContent = m_settings->status() == QSettings::FormatError;
    if (m_settings->status() == QSettings::AccessError) {
        // Also set when changes of another view of the file could not be written; only a file that cannot be
        // opened for reading was not loaded.
        QFile file(m_settings->fileName());
        if (file.exists() && !file.open(QIODevice::ReadOnly))
            m_loadFailure
                = QDir::toNativeSeparators(file.fileName()) + QStringLiteral(" (") + file.errorString() + u')';
    }
}
UserDefaults::~UserDefaults() = default;

std::unique_ptr<UserDefaults> UserDefaults::standard()
{
    return atPath(configDirectory() + u'/' + standardName + QStringLiteral(".conf"));
}

std::unique_ptr<UserDefaults> UserDefaults::suite(const QString &name)
{
    // A suite is a file name beside the standard store; nothing that could reach another directory, and not the
    // standard store under a second name.
    if (name.isEmpty() || name == standardName || name.startsWith(u'.') || name.contains(u'/')
        || name.contains(u'\\') || name.contains(QChar(0)))
        return nullptr;
    return atPath(configDirectory() + u'/' + name + QStringLiteral(".conf"));
}

std::unique_ptr<UserDefaults> UserDefaults::atPath(const QString &filePath)
{
    return std::unique_ptr<UserDefaults>(new UserDefaults(open(filePath)));
}

std::unique_ptr<QSettings> UserDefaults::open(const QString &filePath)
{
    auto settings = std::make_unique<QSettings>(filePath, QSettings::IniFormat);
    settings->setFallbacksEnabled(false);
    return settings;
}

QVariantMap UserDefaults::parseArguments(const QStringList &arguments)
{
    QVariantMap values;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // "--name" is a switch of its own (the autostart entry's), not a key.
        if (argument.size() < 2 || !argument.startsWith(u'-') || argument.startsWith(u"--") || i + 1 >= arguments.size())
            continue;
        values.insert(argument.sliced(1), arguments.at(i + 1));
        ++i;
    }
    return values;
}

void UserDefaults::setArgumentDomain(const QVariantMap &values)
{
    m_arguments = values;
}

void UserDefaults::registerDefaults(const QVariantMap &values)
{
    m_registered.insert(values);
}

std::optional<QVariant> UserDefaults::object(const QString &key) const
{
    if (const auto it = m_arguments.constFind(key); it != m_arguments.constEnd())
        return *it;
    if (std::optional<QVariant> stored = storedObject(key))
        return stored;
    if (const auto it = m_registered.constFind(key); it != m_registered.constEnd())
        return *it;
    return std::nullopt;
}

std::optional<QVariant> UserDefaults::storedObject(const QString &key) const
{
    if (m_loadFailure) {
        const QVariant held = m_heldBack.value(key);
        return held.isValid() ? std::optional<QVariant>(held) : std::nullopt;
    }
    const QVariant stored = m_settings->value(key);
    if (!stored.isValid())
        return std::nullopt;
    return decode(stored);
}

std::optional<QByteArray> UserDefaults::data(const QString &key) const
{
    const auto value = object(key);
    if (!value || value->metaType().id() != QMetaType::QByteArray)
        return std::nullopt;
    return value->toByteArray();
}

std::optional<QVariantList> UserDefaults::array(const QString &key) const
{
    const auto value = object(key);
    if (!value)
        return std::nullopt;
    if (value->metaType().id() == QMetaType::QVariantList)
        return value->toList();
    if (value->metaType().id() == QMetaType::QStringList)
        return value->toList();
    return std::nullopt;
}

std::optional<QString> UserDefaults::string(const QString &key) const
{
    const auto value = object(key);
    if (!value || !isText(*value))
        return std::nullopt;
    return value->toString();
}

bool UserDefaults::boolValue(const QString &key) const
{
    const auto value = object(key);
    if (!value)
        return false;
    if (isText(*value))
        return leadingBool(value->toString());
    if (isNumber(*value))
        return isFloatingPoint(*value) ? value->toDouble() != 0.0 : value->toLongLong() != 0;
    return false;
}

double UserDefaults::doubleValue(const QString &key) const
{
    const auto value = object(key);
    if (!value)
        return 0.0;
    if (isText(*value))
        return leadingDouble(value->toString());
    if (isNumber(*value))
        return value->toDouble();
    return 0.0;
}

qint64 UserDefaults::integerValue(const QString &key) const
{
    const auto value = object(key);
    if (!value)
        return 0;
    if (isText(*value))
        return leadingInteger(value->toString());
    if (isFloatingPoint(*value))
        return toInteger(value->toDouble());
    if (isNumber(*value))
        return value->toLongLong();
    return 0;
}

void UserDefaults::set(const QString &key, const QVariant &value)
{
    if (m_loadFailure) {
        m_heldBack.insert(key, value);
        return;
    }
    if (!value.isValid()) {
        remove(key);
        return;
    }
    m_settings->setValue(key, encode(value));
}

void UserDefaults::remove(const QString &key)
{
    if (m_loadFailure) {
        m_heldBack.insert(key, QVariant());
        return;
    }
    m_settings->remove(key);
}

bool UserDefaults::sync()
{
    if (m_loadFailure) {
        m_syncFailure = *m_loadFailure
            + QStringLiteral(". The file could not be read when Vantry started, so it is left as it is until Vantry "
                             "starts again.");
        return false;
    }
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError) {
        // QSettings keeps its first error for good, and reports a file it could not fully parse even after writing
        // it anew. A fresh view of the file tells the truth: it shares the unwritten changes (QSettings keeps one
        // state per file) and writes them as it opens.
        std::unique_ptr<QSettings> fresh = open(m_settings->fileName());
        m_settings = std::move(fresh);
    }
    if (m_settings->status() == QSettings::NoError) {
        m_syncFailure.clear();
        return true;
    }
    m_syncFailure = failureReason();
    return false;
}

QString UserDefaults::failureReason() const
{
    // QSettings gives no reason; a write of our own beside the file finds the system's.
    const QString path = QDir::toNativeSeparators(m_settings->fileName());
    QSaveFile probe(m_settings->fileName());
    QString reason = QStringLiteral("the file could not be written");
    if (!probe.open(QIODevice::WriteOnly))
        reason = probe.errorString();
    else
        probe.cancelWriting();
    return path + QStringLiteral(" (") + reason + u')';
}

std::optional<QString> UserDefaults::newestCopy() const
{
    const QFileInfo file(m_settings->fileName());
    const QRegularExpression copyName(u'^' + QRegularExpression::escape(file.completeBaseName())
        + QStringLiteral(R"(\.unreadable-(\d{8}-\d{6})(?:-(\d+))?\.conf$)"));
    std::optional<QString> newest;
    std::pair<QString, int> newestKey;
    const QStringList names = file.absoluteDir().entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = copyName.match(name);
        if (!match.hasMatch())
            continue;
        // By time, then by the number that tells copies of the same second apart.
        const std::pair<QString, int> key { match.captured(1), match.hasCaptured(2) ? match.captured(2).toInt() : 1 };
        if (!newest || key > newestKey) {
            newest = file.absolutePath() + u'/' + name;
            newestKey = key;
        }
    }
    return newest;
}

std::optional<QString> UserDefaults::keepCopy(const QDateTime &now) const
{
    const QFileInfo file(m_settings->fileName());
    // A file still damaged at the next start is the same content again: one copy of it is enough.
    if (const std::optional<QString> newest = newestCopy()) {
        QFile current(file.absoluteFilePath());
        QFile kept(*newest);
        if (current.open(QIODevice::ReadOnly) && kept.open(QIODevice::ReadOnly) && current.readAll() == kept.readAll())
            return QDir::toNativeSeparators(*newest);
    }
    const QString stem = file.absolutePath() + u'/' + file.completeBaseName() + QStringLiteral(".unreadable-")
        + now.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; n <= 100; ++n) {
        const QString copy = stem + (n == 1 ? QString() : u'-' + QString::number(n)) + QStringLiteral(".conf");
        if (QFile::copy(file.absoluteFilePath(), copy)) // never replaces an existing file
            return QDir::toNativeSeparators(copy);
        if (!QFileInfo::exists(copy))
            return std::nullopt;
    }
    return std::nullopt;
}

QString UserDefaults::filePath() const
{
    return m_settings->fileName();
}

} // namespace vantry
