#include "kit/ploi/Server.h"
#include "kit/ploi/TerminalApp.h"

#include <QTest>

using namespace vantry;

class SSHTargetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void target_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<qint64>("port");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("url"); // empty: no usable URL
        // Port 22 is the default, so no -p option is emitted; the URL still spells out :22.
        QTest::newRow("IPv4, port 22") << u"203.0.113.10"_qs << qint64(22)
                                       << QStringList{u"ssh"_qs, u"ploi@203.0.113.10"_qs}
                                       << u"ssh://ploi@203.0.113.10:22"_qs;
        QTest::newRow("IPv4, port 2222") << u"203.0.113.10"_qs << qint64(2222)
                                         << QStringList{u"ssh"_qs, u"-p"_qs, u"2222"_qs, u"ploi@203.0.113.10"_qs}
                                         << u"ssh://ploi@203.0.113.10:2222"_qs;
        // The argument form keeps an IPv6 address bare, while the URL puts it in brackets so its
        // colons are not read as the port separator.
        QTest::newRow("IPv6") << u"2001:db8::1"_qs << qint64(2222)
                              << QStringList{u"ssh"_qs, u"-p"_qs, u"2222"_qs, u"ploi@2001:db8::1"_qs}
                              << u"ssh://ploi@[2001:db8::1]:2222"_qs;
        QTest::newRow("IPv4-mapped IPv6") << u"::ffff:198.51.100.7"_qs << qint64(22)
                                          << QStringList{u"ssh"_qs, u"ploi@::ffff:198.51.100.7"_qs}
                                          << u"ssh://ploi@[::ffff:198.51.100.7]:22"_qs;
        QTest::newRow("host name") << u"web.example.com"_qs << qint64(22)
                                   << QStringList{u"ssh"_qs, u"ploi@web.example.com"_qs}
                                   << u"ssh://ploi@web.example.com:22"_qs;
        // Bracketed once more as a whole, which no URL can hold.
        QTest::newRow("already bracketed") << u"[::1]"_qs << qint64(22)
                                           << QStringList{u"ssh"_qs, u"ploi@[::1]"_qs} << QString();
        // These would parse as another host (or a path) if written into the URL as they are.
        QTest::newRow("slash") << u"example.com/x"_qs << qint64(22)
                               << QStringList{u"ssh"_qs, u"ploi@example.com/x"_qs} << QString();
        QTest::newRow("query and fragment") << u"a?b#c"_qs << qint64(22)
                                            << QStringList{u"ssh"_qs, u"ploi@a?b#c"_qs} << QString();
        // An @ in the host would change where the user part ends once the URL is parsed again, so
        // no URL is made; the ssh argument still carries the host unchanged.
        QTest::newRow("at sign") << u"root@evil.test"_qs << qint64(22)
                                 << QStringList{u"ssh"_qs, u"ploi@root@evil.test"_qs} << QString();
        // Ports above 65535 still reach the argument list, but the URL is invalid and its string
        // form is empty.
        QTest::newRow("port out of range") << u"203.0.113.10"_qs << qint64(70000)
                                           << QStringList{u"ssh"_qs, u"-p"_qs, u"70000"_qs, u"ploi@203.0.113.10"_qs}
                                           << QString();
    }

    void target()
    {
        QFETCH(QString, host);
        QFETCH(qint64, port);
        QFETCH(QStringList, arguments);
        QFETCH(QString, url);
        const SSHTarget target{.user = u"ploi"_qs, .host = host, .port = port};
        QCOMPARE(target.arguments(), arguments);
        // command() must be exactly the arguments joined with single spaces, with no quoting
        // added.
        QCOMPARE(target.command(), arguments.join(u' '));
        QCOMPARE(target.url().toString(), url);
        // An empty expected string doubles as the marker for an invalid URL.
        QCOMPARE(target.url().isValid(), !url.isEmpty());
        if (!url.isEmpty()) {
            // A launcher takes the URL apart again; the parts must be the ones it was made from.
            QCOMPARE(target.url().userName(), u"ploi"_qs);
            // QUrl::port returns int, so the qint64 port is narrowed; only rows with a valid URL,
            // and so a port in range, reach this check.
            QCOMPARE(target.url().port(), int(port));
        }
    }

    void serverTarget()
    {
        Server server{.id = 1, .name = u"a"_qs, .ipAddress = u"198.51.100.7"_qs, .sshPort = 2222};
        QCOMPARE(server.sshTarget(), (SSHTarget{u"ploi"_qs, u"198.51.100.7"_qs, 2222}));
        server.ipAddress = QString();
        // An empty address still yields a target with an empty host; only an absent optional gives
        // no target at all.
        QCOMPARE(server.sshTarget(), (SSHTarget{u"ploi"_qs, QString(), 2222}));
        server.ipAddress.reset();
        QCOMPARE(server.sshTarget(), std::nullopt);
    }

    void rawValues_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<int>("app"); // -1: none
        QTest::newRow("terminal") << u"terminal"_qs << int(TerminalApp::terminal);
        QTest::newRow("iTerm") << u"iTerm"_qs << int(TerminalApp::iTerm);
        QTest::newRow("ghostty") << u"ghostty"_qs << int(TerminalApp::ghostty);
        // Parsing matches the stored raw values exactly and with case: display names and other
        // capitalisations are rejected.
        QTest::newRow("display name Terminal") << u"Terminal"_qs << -1;
        QTest::newRow("display name iTerm2") << u"iTerm2"_qs << -1;
        QTest::newRow("other capitalisation") << u"iterm"_qs << -1;
        QTest::newRow("Ghostty") << u"Ghostty"_qs << -1;
        QTest::newRow("empty") << QString() << -1;
    }

    void rawValues()
    {
        QFETCH(QString, raw);
        QFETCH(int, app);
        const auto parsed = TerminalApp::fromRaw(raw);
        QCOMPARE(parsed ? int(parsed->kind()) : -1, app);
        // Each accepted value must give back the same raw string it was parsed from.
        if (parsed)
            QCOMPARE(parsed->rawValue(), raw);
    }

    void appTable()
    {
        QStringList names, bundles;
        // The order of allCases sets the order of both lists, so reordering the cases fails this
        // test.
        for (const TerminalApp app : TerminalApp::allCases()) {
            names << app.displayName();
            bundles << app.bundleIdentifier();
        }
        QCOMPARE(names, (QStringList{u"Terminal"_qs, u"iTerm2"_qs, u"Ghostty"_qs}));
        QCOMPARE(bundles,
                 (QStringList{u"com.apple.Terminal"_qs, u"com.googlecode.iterm2"_qs, u"com.mitchellh.ghostty"_qs}));
    }

    void launch_data()
    {
        QTest::addColumn<int>("app");
        QTest::addColumn<qint64>("port");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("arguments");
        const QString option = u"--quit-after-last-window-closed=true"_qs;
        QTest::newRow("Terminal") << int(TerminalApp::terminal) << qint64(22) << u"ssh://ploi@[2001:db8::1]:22"_qs
                                  << QStringList();
        QTest::newRow("iTerm2") << int(TerminalApp::iTerm) << qint64(2222) << u"ssh://ploi@[2001:db8::1]:2222"_qs
                                << QStringList();
        // Ghostty gets the option that makes it quit when its last window closes, then -e and the
        // same ssh arguments SSHTarget builds, with -p only for a port other than 22.
        QTest::newRow("Ghostty, port 22")
            << int(TerminalApp::ghostty) << qint64(22) << QString()
            << QStringList{option, u"-e"_qs, u"ssh"_qs, u"ploi@2001:db8::1"_qs};
        QTest::newRow("Ghostty, port 2222")
            << int(TerminalApp::ghostty) << qint64(2222) << QString()
            << QStringList{option, u"-e"_qs, u"ssh"_qs, u"-p"_qs, u"2222"_qs, u"ploi@2001:db8::1"_qs};
    }

    void launch()
    {
        QFETCH(int, app);
        QFETCH(qint64, port);
        QFETCH(QString, url);
        QFETCH(QStringList, arguments);
        // The IPv6 host makes the URL rows prove that brackets are added and the argument rows
        // prove that they are not.
        const SSHTarget target{u"ploi"_qs, u"2001:db8::1"_qs, port};
        // An empty url column selects the new-instance form; otherwise the URL form is expected.
        const auto expected = url.isEmpty() ? TerminalApp::Launch::makeNewInstance(arguments)
                                            : TerminalApp::Launch::makeURL(QUrl(url));
        QCOMPARE(TerminalApp(TerminalApp::Case(app)).launch(target), expected);
    }

    void launchEquality()
    {
        using Launch = TerminalApp::Launch;
        const QStringList args{u"-e"_qs, u"ssh"_qs};
        // Launch equality compares argument lists in order, and it tells the two forms apart even
        // when both carry nothing.
        QVERIFY(Launch::makeNewInstance(args) != Launch::makeNewInstance(args + QStringList{u"x"_qs}));
        QVERIFY(Launch::makeNewInstance(args) != Launch::makeNewInstance({u"ssh"_qs, u"-e"_qs}));
        QVERIFY(Launch::makeURL(QUrl()) != Launch::makeNewInstance({}));
    }
};

QTEST_APPLESS_MAIN(SSHTargetTest)
#include "SSHTargetTest.moc"
