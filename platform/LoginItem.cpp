/*
 * Keeps one freedesktop autostart entry for the application. entryPath builds the file's location
 * from the config home and the app id. registerItem writes the entry atomically with an Exec line
 * of the quoted executable plus loginArgument, and unregisterItem deletes the file. isEnabled
 * reads the file back, and isLoginStart recognises the argument in a later process's command line.
 * Write and remove failures surface as LoginItemError carrying the system's text.
 */
#include "platform/LoginItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace vantry {

LoginItem::LoginItem(QString appID, QString executable, QString configHome)
    : m_appID(std::move(appID)), m_executable(std::move(executable)), m_configHome(std::move(configHome))
{
    // The fallback is resolved once here, so every later entryPath call uses the same folder.
    if (m_configHome.isEmpty())
        m_configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString LoginItem::entryPath() const
{
    // For example, config home "/home/u/.config" and app id "x.y" give
    // "/home/u/.config/autostart/x.y.desktop".
    return m_configHome + QStringLiteral("/autostart/") + m_appID + QStringLiteral(".desktop");
}

bool LoginItem::isEnabled() const
{
    QFile file(entryPath());
    // A missing or unreadable entry counts as disabled.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A user may switch an entry off in the desktop's settings by adding Hidden=true.
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        const qsizetype equals = line.indexOf('=');
        // Keys and values are trimmed, so "Hidden = true" also matches. equals > 0 skips lines
        // without '=' and lines that start with it.
        if (equals > 0 && line.left(equals).trimmed() == "Hidden" && line.mid(equals + 1).trimmed() == "true")
            return false;
    }
    // Any readable entry without that line is enabled, even an empty one.
    return true;
}

bool LoginItem::isLoginStart(const QStringList &arguments)
{
    // mid(1) skips the program path, and only an exact match of the whole argument counts; an
    // empty list gives false.
    return arguments.mid(1).contains(loginArgument);
}

QString LoginItem::quoteExecArgument(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument is quoted so it still occupies a place on the command line.
    bool needsQuotes = argument.isEmpty();
    for (QChar c : argument)
        needsQuotes = needsQuotes || reserved.contains(c);
    if (!needsQuotes)
        return QString(argument).replace(u'%', QStringLiteral("%%"));
    QString quoted;
    for (QChar c : argument) {
        // For example a\b becomes a\\b here and, after the doubling below, a followed by four
        // backslashes and b, inside quotes.
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    // Desktop entry values are themselves escaped once more: a backslash is written twice.
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    // '%' is doubled after quoting as well.
    quoted.replace(u'%', QStringLiteral("%%"));
    return u'"' + quoted + u'"';
}

void LoginItem::registerItem() const
{
    const QString path = entryPath();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw LoginItemError(QStringLiteral("The folder %1 cannot be created.").arg(QFileInfo(path).absolutePath()));
    // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failure
    // leaves the previous entry as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        throw LoginItemError(file.errorString());
    // No Hidden key is written, so registering over an entry the user hid enables it again.
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Vantry\n"
                                         "Exec=%1 %2\n"
                                         "Icon=%3\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n"
                                         // LXQt starts the entries that ask for it once its panel's tray is up.
                                         "X-LXQt-Need-Tray=true\n")
                              .arg(quoteExecArgument(m_executable), loginArgument, m_appID);
    file.write(entry.toUtf8());
    if (!file.commit())
        throw LoginItemError(file.errorString());
}

void LoginItem::unregisterItem() const
{
    QFile file(entryPath());
    // A missing entry is not an error, so calling this twice is harmless.
    if (file.exists() && !file.remove())
        throw LoginItemError(file.errorString());
}

} // namespace vantry
