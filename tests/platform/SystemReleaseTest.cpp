/*
 * Checks SystemRelease::describe, which builds a one-line system description from an os-release
 * file and, where present, a version file in the version folder. Each row lays these files out in
 * a fresh temporary folder and compares the resulting line. The rows pin down the rules: a
 * matching point release replaces the version in the pretty name, derivatives keep their own
 * pretty name, and NAME plus VERSION_ID stands in when needed. Shell-style quotes and escapes are
 * undone, and with no os-release at all the line reads "Linux". A second test shows that the first
 * readable os-release path wins.
 */
#include "platform/SystemRelease.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vantry;

// The system line of the support details, read from os-release and version files laid out in a scratch folder.
class SystemReleaseTest : public QObject
{
    Q_OBJECT

    static constexpr auto debian12 = "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                                     "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nVERSION=\"12 (bookworm)\"\n"
                                     "ID=debian\n";

    // QVERIFY inside this void helper records the failure and returns from the helper only. The
    // calling test then goes on without the file.
    static void write(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

private Q_SLOTS:
    void describe_data()
    {
        QTest::addColumn<QByteArray>("osRelease");
        QTest::addColumn<QString>("versionFile");
        QTest::addColumn<QByteArray>("versionText");
        QTest::addColumn<QString>("line");

        // "12.11" belongs to release 12, so it takes the place of "12" in the pretty name: "Debian
        // GNU/Linux 12 (bookworm)" becomes "Debian GNU/Linux 12.11 (bookworm)".
        QTest::newRow("point release from debian_version")
            << QByteArray(debian12) << u"debian_version"_qs << QByteArray("12.11\n")
            << u"Debian GNU/Linux 12.11 (bookworm)"_qs;
        QTest::newRow("no version file") << QByteArray(debian12) << QString() << QByteArray()
                                         << u"Debian GNU/Linux 12 (bookworm)"_qs;
        // "11.9" does not belong to VERSION_ID 12, so the version file is ignored and the pretty
        // name stands.
        QTest::newRow("version file of another release")
            << QByteArray(debian12) << u"debian_version"_qs << QByteArray("11.9\n")
            << u"Debian GNU/Linux 12 (bookworm)"_qs;
        // Without VERSION_ID, the version file holds only a codename and the pretty name is kept
        // unchanged.
        QTest::newRow("testing: a codename, no version")
            << QByteArray("PRETTY_NAME=\"Debian GNU/Linux trixie/sid\"\nNAME=\"Debian GNU/Linux\"\nID=debian\n")
            << u"debian_version"_qs << QByteArray("trixie/sid\n") << u"Debian GNU/Linux trixie/sid"_qs;
        QTest::newRow("a derivative keeps its own pretty name")
            << QByteArray("PRETTY_NAME=\"Ubuntu 24.04.1 LTS\"\nNAME=\"Ubuntu\"\nVERSION_ID=\"24.04\"\nID=ubuntu\n"
                          "ID_LIKE=debian\n")
            << u"debian_version"_qs << QByteArray("trixie/sid\n") << u"Ubuntu 24.04.1 LTS"_qs;
        // Single quotes are undone. Because the pretty name lacks the version, the line becomes
        // NAME plus the file's point release; the version file here has no trailing newline.
        QTest::newRow("pretty name without the version")
            << QByteArray("PRETTY_NAME='Debian bookworm'\nNAME='Debian GNU/Linux'\nVERSION_ID=12\nID=debian\n")
            << u"debian_version"_qs << QByteArray("12.11") << u"Debian GNU/Linux 12.11"_qs;
        // Comment and blank lines are skipped and an unquoted VERSION_ID is read. With no pretty
        // name, the line is NAME and VERSION_ID joined by a space.
        QTest::newRow("name and version id")
            << QByteArray("# comment\nNAME=\"Fedora Linux\"\n\nVERSION_ID=40\nID=fedora\n") << QString() << QByteArray()
            << u"Fedora Linux 40"_qs;
        // Inside double quotes, backslash escapes of quote and dollar are undone.
        QTest::newRow("escapes in double quotes")
            << QByteArray("PRETTY_NAME=\"Say \\\"hi\\\" \\$5\"\n") << QString() << QByteArray() << u"Say \"hi\" $5"_qs;
        QTest::newRow("nothing but a name") << QByteArray("NAME=Gentoo\n") << QString() << QByteArray() << u"Gentoo"_qs;
        QTest::newRow("no os-release") << QByteArray() << QString() << QByteArray() << u"Linux"_qs;
    }

    void describe()
    {
        QFETCH(QByteArray, osRelease);
        QFETCH(QString, versionFile);
        QFETCH(QByteArray, versionText);
        QFETCH(QString, line);

        QTemporaryDir root;
        // The second os-release path is the fallback: the first one is missing.
        const SystemRelease::Files files { .osRelease
            = { root.filePath(u"etc-os-release"_qs), root.filePath(u"usr-lib-os-release"_qs) },
            .versionFolder = root.path() };
        // An empty osRelease means no os-release file exists at all.
        if (!osRelease.isEmpty())
            write(files.osRelease.at(1), osRelease);
        if (!versionFile.isEmpty())
            write(root.filePath(versionFile), versionText);
        QCOMPARE(SystemRelease::describe(files), line);
    }

    void firstReadableOsReleaseWins()
    {
        QTemporaryDir root;
        const SystemRelease::Files files { .osRelease = { root.filePath(u"a"_qs), root.filePath(u"b"_qs) },
            .versionFolder = root.path() };
        write(files.osRelease.at(0), "NAME=First\n");
        write(files.osRelease.at(1), "NAME=Second\n");
        QCOMPARE(SystemRelease::describe(files), u"First"_qs);
    }
};

QTEST_APPLESS_MAIN(SystemReleaseTest)
#include "SystemReleaseTest.moc"
