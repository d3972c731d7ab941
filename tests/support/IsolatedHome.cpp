// Linked into every test executable: before main() runs, the process gets a throwaway HOME and XDG configuration,
// data, cache and runtime folders of its own, however it was started (scripts/test, plain ctest or by hand), so no
// test can read or write the user's settings, autostart entries, caches or runtime files. Started by hand outside a
// private session, it also gets a session bus of its own: the desktop's would reach the user's keyring.
// Given VANTRY_TEST_DESKTOP_FONTS ("<UI font>|<monospace font>"), the throwaway configuration holds the qt6ct
// settings of a desktop with those fonts, for tests run under QT_QPA_PLATFORMTHEME=qt6ct. Given VANTRY_TEST_SUBPIXEL
// (a subpixel order: rgb, bgr, vrgb, vbgr), it holds the user's fontconfig file of a desktop set to subpixel rendering.

#include "support/PrivateSessionBus.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

class IsolatedHome
{
public:
    IsolatedHome()
    {
        if (!m_root.isValid()) {
            std::fprintf(stderr, "No throwaway home folder: %s\n", qPrintable(m_root.errorString()));
            std::exit(1);
        }
        use("HOME", u"home"_qs);
        use("XDG_CONFIG_HOME", u"home/.config"_qs);
        use("XDG_DATA_HOME", u"home/.local/share"_qs);
        use("XDG_CACHE_HOME", u"home/.cache"_qs);
        writeDesktopFonts(m_root.filePath(u"home/.config"_qs));
        writeSubpixelRendering(m_root.filePath(u"home/.config"_qs));
        const QString runtime = use("XDG_RUNTIME_DIR", u"runtime"_qs);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (qEnvironmentVariableIsEmpty("VANTRY_TEST_SESSION")) {
            m_bus.emplace();
            // Without a daemon of its own the test gets no bus at all rather than the desktop's.
            if (m_bus->address().isEmpty())
                qputenv("DBUS_SESSION_BUS_ADDRESS", QFile::encodeName(u"unix:path="_qs + runtime + u"/no-bus"_qs));
        }
    }

private:
    static void writeDesktopFonts(const QString &configHome)
    {
        const QStringList fonts = qEnvironmentVariable("VANTRY_TEST_DESKTOP_FONTS").split(u'|');
        if (fonts.size() != 2 || (fonts[0].isEmpty() && fonts[1].isEmpty()))
            return;
        writeConfig(configHome, u"qt6ct/qt6ct.conf"_qs,
            QStringLiteral("[Fonts]\ngeneral=\"%1\"\nfixed=\"%2\"\n").arg(fonts[0], fonts[1]));
    }

    static void writeSubpixelRendering(const QString &configHome)
    {
        const QString order = qEnvironmentVariable("VANTRY_TEST_SUBPIXEL");
        if (order.isEmpty())
            return;
        const QString match
            = u"  <match target=\"font\"><edit name=\"%1\" mode=\"assign\"><const>%2</const></edit></match>\n"_qs;
        writeConfig(configHome, u"fontconfig/fonts.conf"_qs,
            u"<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"_qs
                + match.arg(u"rgba"_qs, order) + match.arg(u"lcdfilter"_qs, u"lcddefault"_qs) + u"</fontconfig>\n"_qs);
    }

    // A desktop's settings file in the throwaway configuration; a test that cannot have it does not run.
    static void writeConfig(const QString &configHome, const QString &relativePath, const QString &contents)
    {
        const QString path = configHome + u'/' + relativePath;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "Cannot write %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
            std::exit(1);
        }
        file.write(contents.toUtf8());
    }

    QString use(const char *variable, const QString &relativePath)
    {
        const QString path = m_root.filePath(relativePath);
        QDir().mkpath(path);
        qputenv(variable, QFile::encodeName(path));
        return path;
    }

    QTemporaryDir m_root;
    // Stopped before the folders go.
    std::optional<vantry::test::PrivateSessionBus> m_bus;
};

// Built before main() and removed, with everything the test left in it, after main() returns.
const IsolatedHome isolatedHome;

} // namespace
