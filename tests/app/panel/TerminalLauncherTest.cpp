/*
 * Checks how TerminalLauncher and Workspace pick a terminal and start an SSH session in it, using
 * fake terminals on a PATH that holds nothing else. init runs before each test function and each
 * data row. It empties the bin directory, deletes earlier argument records and opens a fresh
 * UserDefaults file, so no row sees another's scripts or stored choice. Each test installs the
 * scripts it needs and builds a Workspace from an environment of the test's own. It then checks
 * what the launcher reports, or waits for the chosen script to write its arguments, which
 * recorded() reads back line by line.
 */
#include "app/panel/TerminalLauncher.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

// Needed for SSHTarget to serve as a QTest data column and to be read back with QFETCH in the
// session tests.
Q_DECLARE_METATYPE(vantry::SSHTarget)

using namespace vantry;

namespace {

// Addresses from the ranges reserved for documentation. Port 22 shows that the default port adds
// no -p, and 2222 that another port does.
const SSHTarget port22{QStringLiteral("ploi"), QStringLiteral("203.0.113.7"), 22};
const SSHTarget port2222{QStringLiteral("ploi"), QStringLiteral("203.0.113.7"), 2222};
// The IPv6 host checks that its colons reach user@host without brackets.
const SSHTarget ipv6{QStringLiteral("ploi"), QStringLiteral("2001:db8::1"), 2222};

} // namespace

// Fake terminals are shell scripts on a PATH of the test's own that write the arguments they got to a file.
class TerminalLauncherTest : public QObject
{
    Q_OBJECT

private:
    // Holds bin/ with the fake terminals, the .argv records and every settings file, and is
    // removed with the test object.
    QTemporaryDir m_root;
    // Replaced in init by one on a file not used before, then dereferenced into each launcher a
    // test builds.
    std::unique_ptr<UserDefaults> m_defaults;
    // Counts init calls so each gets its own settings file, e.g. defaults-1.conf, then
    // defaults-2.conf.
    int m_runs = 0;

    QString bin() const { return m_root.filePath(QStringLiteral("bin")); }
    // Where the fake terminal name writes its arguments, e.g. xterm.argv in the root directory.
    QString recordOf(const QString &name) const { return m_root.filePath(name + QStringLiteral(".argv")); }

    // Writes each name as a script that prints every argument on its own line to a .tmp file and
    // then moves it onto the record. The record therefore only ever appears complete, which the
    // wait on its existence in openSSHSession relies on. An empty argument would leave an empty
    // line that recorded() drops.
    void install(const QStringList &names)
    {
        for (const QString &name : names) {
            const QString path = bin() + u'/' + name;
            QFile script(path);
            QVERIFY(script.open(QIODevice::WriteOnly));
            const QString record = recordOf(name);
            script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.tmp' && /bin/mv '%1.tmp' '%1'\n")
                             .arg(record)
                             .toUtf8());
            script.close();
            QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
    }

    // An executable file that is no program: starting it fails.
    void installBroken(const QString &name)
    {
        QFile file(bin() + u'/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a program\n");
        file.close();
        // Executable, so the lookup finds it on PATH and the failure comes from starting it, not
        // from a missing terminal.
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    // PATH holds only bin, so no terminal of the machine running the tests is found, and HOME
    // points at the root. TERMINAL is set only when a value is given.
    Workspace workspace(const QString &terminalVariable = QString()) const
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), bin());
        environment.insert(QStringLiteral("HOME"), m_root.path());
        if (!terminalVariable.isEmpty())
            environment.insert(QStringLiteral("TERMINAL"), terminalVariable);
        return Workspace(environment);
    }

    // The arguments a fake terminal got, one per line, or empty when it never ran.
    QStringList recorded(const QString &name) const
    {
        QFile file(recordOf(name));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_root.isValid());
        // Scripts from the previous row would otherwise still be found.
        QDir(bin()).removeRecursively();
        QVERIFY(QDir().mkpath(bin()));
        // The pattern also matches leftover .argv.tmp files, so nothingIsLaunched sees none from
        // earlier rows.
        for (const QString &record : QDir(m_root.path()).entryList({QStringLiteral("*.argv*")}, QDir::Files))
            QFile::remove(m_root.filePath(record));
        // A new file each time: settings files are cached per path within the process.
        m_defaults = UserDefaults::atPath(m_root.filePath(QStringLiteral("defaults-%1.conf").arg(++m_runs)));
    }

    void defaultTerminalLookup_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("terminalVariable");
        QTest::addColumn<QString>("expected"); // empty: none

        const QStringList common{QStringLiteral("xterm"), QStringLiteral("konsole")};
        // Here TERMINAL names a program that is not installed, and x-terminal-emulator is taken
        // over xterm and konsole.
        QTest::newRow("alternatives link first")
            << (common + QStringList{QStringLiteral("x-terminal-emulator")}) << QStringLiteral("mine")
            << QStringLiteral("x-terminal-emulator");
        QTest::newRow("TERMINAL before common ones")
            << (common + QStringList{QStringLiteral("mine")}) << QStringLiteral("mine") << QStringLiteral("mine");
        QTest::newRow("TERMINAL as an absolute path") << QStringList{QStringLiteral("mine")}
                                                      << QStringLiteral("%bin%/mine") << QStringLiteral("mine");
        // With the TERMINAL program missing, konsole is taken over xterm.
        QTest::newRow("TERMINAL not installed") << common << QStringLiteral("mine") << QStringLiteral("konsole");
        // The whole value is taken as one program name, so "mine --flag" finds nothing although
        // mine is installed.
        QTest::newRow("TERMINAL with arguments is no program")
            << QStringList{QStringLiteral("mine")} << QStringLiteral("mine --flag") << QString();
        // gnome-terminal is taken over xterm when both are installed.
        QTest::newRow("common terminals in order")
            << QStringList{QStringLiteral("xterm"), QStringLiteral("gnome-terminal")} << QString()
            << QStringLiteral("gnome-terminal");
        QTest::newRow("Ghostty is not the desktop's terminal") << QStringList{QStringLiteral("ghostty")} << QString()
                                                               << QString();
        QTest::newRow("nothing") << QStringList{} << QString() << QString();
    }
    // Asks for com.apple.Terminal and expects the desktop's terminal back as a file URL. %bin% in
    // a row is replaced by the real bin path to test an absolute TERMINAL value.
    void defaultTerminalLookup()
    {
        QFETCH(QStringList, installed);
        QFETCH(QString, terminalVariable);
        QFETCH(QString, expected);
        install(installed);

        const auto found =
            workspace(terminalVariable.replace(QStringLiteral("%bin%"), bin())).urlForApplication(
                QStringLiteral("com.apple.Terminal"));
        if (expected.isEmpty()) {
            // On failure, prints the URL that was found although none was expected.
            QVERIFY2(!found, qPrintable(found.value_or(QUrl()).toString()));
        } else {
            QVERIFY(found);
            QCOMPARE(found->toLocalFile(), bin() + u'/' + expected);
        }
    }

    // The settings offer the desktop's terminal even where none is installed: sessions fall back to it.
    void installedTerminalsAndChoices_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("choices");
        // terminal is the raw value of the desktop's terminal, ghostty that of Ghostty.
        const QStringList terminal{QStringLiteral("terminal")};
        const QStringList both{QStringLiteral("terminal"), QStringLiteral("ghostty")};
        QTest::newRow("none") << QStringList{} << QStringList{} << terminal;
        QTest::newRow("only a desktop terminal") << QStringList{QStringLiteral("xterm")} << terminal << terminal;
        QTest::newRow("only Ghostty") << QStringList{QStringLiteral("ghostty")} << QStringList{QStringLiteral("ghostty")}
                                      << both;
        // Ghostty installed before konsole still lists terminal first: the order is fixed and does
        // not follow the install order.
        QTest::newRow("both, in case order") << QStringList{QStringLiteral("ghostty"), QStringLiteral("konsole")} << both
                                             << both;
    }
    void installedTerminalsAndChoices()
    {
        QFETCH(QStringList, installed);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, choices);
        install(installed);

        // Reduces each TerminalApp to its raw value so the lists compare as strings.
        const auto raw = [](const QList<TerminalApp> &apps) {
            QStringList values;
            for (const TerminalApp &app : apps)
                values << app.rawValue();
            return values;
        };
        const TerminalLauncher launcher(*m_defaults, workspace());
        QCOMPARE(raw(launcher.installedTerminals()), expected);
        QCOMPARE(raw(launcher.choices()), choices);
    }

    void preferredTerminal_data()
    {
        QTest::addColumn<QVariant>("stored"); // invalid: key absent
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("expected");

        const QStringList both{QStringLiteral("xterm"), QStringLiteral("ghostty")};
        QTest::newRow("missing") << QVariant() << both << QStringLiteral("terminal");
        QTest::newRow("empty") << QVariant(QString()) << both << QStringLiteral("terminal");
        // Only the exact raw value of an installed choice counts. A display name, another case or
        // a non-text value all fall back to terminal.
        QTest::newRow("display name") << QVariant(QStringLiteral("iTerm2")) << both << QStringLiteral("terminal");
        QTest::newRow("wrong case") << QVariant(QStringLiteral("Ghostty")) << both << QStringLiteral("terminal");
        QTest::newRow("not text") << QVariant(qint64(2)) << both << QStringLiteral("terminal");
        QTest::newRow("iTerm never installed here") << QVariant(QStringLiteral("iTerm")) << both
                                                    << QStringLiteral("terminal");
        QTest::newRow("ghostty installed") << QVariant(QStringLiteral("ghostty")) << both << QStringLiteral("ghostty");
        // A stored ghostty that is not installed falls back as well, and terminal is returned even
        // when no terminal exists at all.
        QTest::newRow("ghostty missing") << QVariant(QStringLiteral("ghostty")) << QStringList{QStringLiteral("xterm")}
                                         << QStringLiteral("terminal");
        QTest::newRow("no terminal at all") << QVariant(QStringLiteral("ghostty")) << QStringList{}
                                            << QStringLiteral("terminal");
    }
    void preferredTerminal()
    {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, installed);
        QFETCH(QString, expected);
        install(installed);
        if (stored.isValid())
            m_defaults->set(QStringLiteral("sshTerminal"), stored);

        QCOMPARE(TerminalLauncher(*m_defaults, workspace()).preferredTerminal().rawValue(), expected);
    }

    // The same launcher sees a value set after it was built, so the preference is not read only
    // once at construction.
    void preferenceIsReadOnEveryCall()
    {
        install({QStringLiteral("xterm"), QStringLiteral("ghostty")});
        const TerminalLauncher launcher(*m_defaults, workspace());
        QCOMPARE(launcher.preferredTerminal().rawValue(), QStringLiteral("terminal"));
        m_defaults->set(QStringLiteral("sshTerminal"), QStringLiteral("ghostty"));
        QCOMPARE(launcher.preferredTerminal().rawValue(), QStringLiteral("ghostty"));
    }

    void openSSHSession_data()
    {
        QTest::addColumn<QString>("terminal");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<SSHTarget>("target");
        QTest::addColumn<QStringList>("expected");

        // Each terminal takes the command after its own flag: -e for xterm, -- for gnome-terminal
        // and -x for xfce4-terminal. Port 22 adds no -p, and the -- before user@host keeps ssh
        // from reading it as an option.
        QTest::newRow("xterm, port 22") << QStringLiteral("xterm") << QStringLiteral("terminal") << port22
                                        << QStringList{QStringLiteral("-e"), QStringLiteral("ssh"), QStringLiteral("--"),
                                                       QStringLiteral("ploi@203.0.113.7")};
        QTest::newRow("gnome-terminal, other port")
            << QStringLiteral("gnome-terminal") << QStringLiteral("terminal") << port2222
            << QStringList{QStringLiteral("--"), QStringLiteral("ssh"), QStringLiteral("-p"), QStringLiteral("2222"),
                           QStringLiteral("--"), QStringLiteral("ploi@203.0.113.7")};
        QTest::newRow("xfce4-terminal, IPv6 without brackets")
            << QStringLiteral("xfce4-terminal") << QStringLiteral("terminal") << ipv6
            << QStringList{QStringLiteral("-x"), QStringLiteral("ssh"), QStringLiteral("-p"), QStringLiteral("2222"),
                           QStringLiteral("--"), QStringLiteral("ploi@2001:db8::1")};
        // A stored iTerm is no choice here, so konsole, as the desktop terminal, is used with its
        // -e.
        QTest::newRow("iTerm falls back to the desktop terminal")
            << QStringLiteral("konsole") << QStringLiteral("iTerm") << port22
            << QStringList{QStringLiteral("-e"), QStringLiteral("ssh"), QStringLiteral("--"),
                           QStringLiteral("ploi@203.0.113.7")};
        // Ghostty gets its command after -e with no -- before the destination, and is told to quit
        // when its last window closes.
        QTest::newRow("Ghostty as a new instance")
            << QStringLiteral("ghostty") << QStringLiteral("ghostty") << port2222
            << QStringList{QStringLiteral("--quit-after-last-window-closed=true"), QStringLiteral("-e"),
                           QStringLiteral("ssh"), QStringLiteral("-p"), QStringLiteral("2222"),
                           QStringLiteral("ploi@203.0.113.7")};
    }
    void openSSHSession()
    {
        QFETCH(QString, terminal);
        QFETCH(QString, choice);
        QFETCH(SSHTarget, target);
        QFETCH(QStringList, expected);
        install({terminal});
        m_defaults->set(QStringLiteral("sshTerminal"), choice);

        // An empty optional means the launch began. The script runs apart from the test, hence the
        // wait of up to five seconds for its record.
        QCOMPARE(TerminalLauncher(*m_defaults, workspace()).openSSHSession(target), std::optional<QString>());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(recordOf(terminal)), 5000);
        QCOMPARE(recorded(terminal), expected);
    }

    void nothingIsLaunched_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<SSHTarget>("target");
        QTest::addColumn<QString>("message");
        const QString noTerminal = QStringLiteral("No terminal was found. Install one, such as GNOME Terminal, Konsole or "
                                                  "xterm, or name yours in the TERMINAL environment variable.");
        const QString badAddress = QStringLiteral("The server's address cannot be used for an SSH session.");
        QTest::newRow("no terminal at all") << QStringList{} << QStringLiteral("terminal") << port22 << noTerminal;
        QTest::newRow("Terminal chosen, only Ghostty installed")
            << QStringList{QStringLiteral("ghostty")} << QStringLiteral("terminal") << port22
            << QStringLiteral("Terminal was not found. Choose another terminal for SSH sessions in the settings.");
        const QStringList both{QStringLiteral("xterm"), QStringLiteral("ghostty")};
        // Values starting with - that ssh could take as an option. They are refused in the host or
        // the user, whichever terminal is chosen.
        const SSHTarget optionHost{QStringLiteral("ploi"), QStringLiteral("-oProxyCommand=touch"), 22};
        QTest::newRow("host like an option, Terminal") << both << QStringLiteral("terminal") << optionHost << badAddress;
        QTest::newRow("host like an option, Ghostty") << both << QStringLiteral("ghostty") << optionHost << badAddress;
        QTest::newRow("user like an option")
            << both << QStringLiteral("ghostty")
            << SSHTarget{QStringLiteral("-oProxyCommand=touch"), QStringLiteral("203.0.113.7"), 22} << badAddress;
    }
    void nothingIsLaunched()
    {
        QFETCH(QStringList, installed);
        QFETCH(QString, choice);
        QFETCH(SSHTarget, target);
        QFETCH(QString, message);
        install(installed);
        m_defaults->set(QStringLiteral("sshTerminal"), choice);

        // A refusal returns the message meant for the user.
        QCOMPARE(TerminalLauncher(*m_defaults, workspace()).openSSHSession(target), std::optional<QString>(message));
        QTest::qWait(300); // a started script records within milliseconds
        // The *.argv* pattern also catches a .tmp record left by a script still writing, so any
        // start would show here.
        QCOMPARE(QDir(m_root.path()).entryList({QStringLiteral("*.argv*")}, QDir::Files), QStringList{});
    }

    void terminalThatCannotStart()
    {
        installBroken(QStringLiteral("xterm"));
        // The broken xterm is found but cannot start, which gives its own message rather than the
        // no-terminal one.
        QCOMPARE(TerminalLauncher(*m_defaults, workspace()).openSSHSession(port22),
                 std::optional<QString>(QStringLiteral("Could not start xterm.")));
    }

    void sshCommandFromURL_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QStringList>("expected"); // empty: refused
        // The URL built from the IPv6 target. The command carries the address without brackets,
        // after --.
        QTest::newRow("bracketed IPv6") << ipv6.url() << QStringList{QStringLiteral("ssh"), QStringLiteral("-p"),
                                                                     QStringLiteral("2222"), QStringLiteral("--"),
                                                                     QStringLiteral("ploi@2001:db8::1")};
        // Port 22 adds no -p, and the lack of a user leaves the bare host.
        QTest::newRow("no user") << QUrl(QStringLiteral("ssh://203.0.113.7:22"))
                                 << QStringList{QStringLiteral("ssh"), QStringLiteral("--"), QStringLiteral("203.0.113.7")};
        QTest::newRow("host like an option") << QUrl(QStringLiteral("ssh://ploi@-oProxyCommand:22")) << QStringList{};
        QTest::newRow("not ssh") << QUrl(QStringLiteral("https://203.0.113.7/")) << QStringList{};
        QTest::newRow("no host") << QUrl(QStringLiteral("ssh:ploi")) << QStringList{};
    }
    void sshCommandFromURL()
    {
        QFETCH(QUrl, url);
        QFETCH(QStringList, expected);
        // A refused URL yields no value, compared here as an empty list.
        QCOMPARE(Workspace::sshCommand(url).value_or(QStringList{}), expected);
    }
};

// Runs without a GUI application, since the tests use only processes, files and settings.
QTEST_GUILESS_MAIN(TerminalLauncherTest)
#include "TerminalLauncherTest.moc"
