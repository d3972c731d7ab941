/*
 * Builds the three canned deploy logs of demo mode. Each log is built on first use and kept in a
 * function-local static. The passing and failing logs are returned by value; the long one, 1895
 * lines, is returned by reference. File-local helpers format the repeated pieces: padded diffstat
 * paths, the duplicate-column error line, made-up package versions and kilobyte sizes.
 */
#include "kit/ploi/DemoData.h"

#include <QStringList>

// The canned deploy logs of demo mode.
namespace vantry {

namespace {

const QString remoteLine = QStringLiteral("From github.com:example/storefront");
const QString migration = QStringLiteral("2026_11_15_add_discount");
const QString column = QStringLiteral("discount");

// Prefixes a space and pads with spaces up to width without cutting a longer text; the migration
// path comes to 48 characters, so four spaces follow it before the bar.
QString padded(const QString &path, int width)
{
    return (u' ' + path).leftJustified(width, u' ');
}

// Appears twice in the failing log, once under each "In Connection.php" heading.
QString duplicateColumnLine()
{
    return QStringLiteral("  SQLSTATE[42S21]: Column already exists: 1060 Duplicate column name '%1'").arg(column);
}

// Derives a repeatable version from the name length alone: the first package name has 33
// characters, which gives "v6.1.12", and names of equal length share a version.
QString versionOf(const QString &package)
{
    const qsizetype length = package.size();
    return QStringLiteral("v%1.%2.12").arg(length % 9).arg(length % 4);
}

// Writes the whole part, the tenths digit and one more fixed digit, so kilobytes(3, 7, u'2') gives
// "3.72 kB".
QString kilobytes(int whole, int tenths, char16_t last)
{
    return QStringLiteral("%1.%2%3 kB").arg(whole).arg(tenths).arg(QChar(last));
}

} // namespace

QString DemoData::passingLog()
{
    // Joined with line feeds, so the empty QString entries become blank lines and no line feed
    // follows the last line.
    static const QString log = QStringList{
        u"Sun Nov 15 09:41:02 UTC 2026"_qs,
        remoteLine,
        u" * branch            main       -> FETCH_HEAD"_qs,
        u"Updating c37ec4e..4bd8e2b"_qs,
        u"Fast-forward"_qs,
        u" resources/views/welcome.blade.php | 12 ++++++------"_qs,
        u" 1 file changed, 6 insertions(+), 6 deletions(-)"_qs,
        u"Installing dependencies from lock file"_qs,
        u"Verifying lock file contents can be installed on current platform."_qs,
        u"Nothing to install, update or remove"_qs,
        u"Generating optimized autoload files"_qs,
        u"> Illuminate\\Foundation\\ComposerScripts::postAutoloadDump"_qs,
        u"> @php artisan package:discover --ansi"_qs,
        QString(),
        u"   INFO  Discovering packages."_qs,
        QString(),
        u"Generated optimized autoload files containing 6214 classes"_qs,
        QString(),
        u"   INFO  Nothing to migrate."_qs,
        QString(),
        u"   INFO  Caching framework bootstrap, configuration, and metadata."_qs,
        QString(),
        u"  config .............................................. 18.42ms DONE"_qs,
        u"  events ............................................... 1.07ms DONE"_qs,
        u"  routes .............................................. 21.36ms DONE"_qs,
        u"  views ............................................... 64.90ms DONE"_qs,
        QString(),
        u"Restarting FPM..."_qs,
        u"Application deployed!"_qs,
    }.join(u'\n');
    return log;
}

QString DemoData::failingLog()
{
    // Built in a lambda because the dotted migration line has to be measured before the list is
    // assembled.
    static const QString log = [] {
        const QString migrationLine = u"  "_qs + migration + u' ';
        const QString failTail = u" 12.81ms FAIL"_qs;
        // Fills the line to 74 characters: the migration prefix has 26 and the tail 13, which
        // leaves 35 dots.
        const QString dots(74 - migrationLine.size() - failTail.size(), u'.');
        return QStringList{
            u"Sun Nov 15 11:23:47 UTC 2026"_qs,
            remoteLine,
            u" * branch            main       -> FETCH_HEAD"_qs,
            u"Updating 8a6c4e2..f3c9a1b"_qs,
            u"Fast-forward"_qs,
            padded(u"app/Models/Order.php"_qs, 52) + u"| 23 +++++++++++------"_qs,
            padded(u"database/migrations/"_qs + migration + u".php"_qs, 52) + u"| 31 ++++++++++++++++++++++"_qs,
            u" 2 files changed, 46 insertions(+), 8 deletions(-)"_qs,
            u"Installing dependencies from lock file"_qs,
            u"Verifying lock file contents can be installed on current platform."_qs,
            u"Nothing to install, update or remove"_qs,
            u"Generating optimized autoload files"_qs,
            u"> Illuminate\\Foundation\\ComposerScripts::postAutoloadDump"_qs,
            u"> @php artisan package:discover --ansi"_qs,
            QString(),
            u"   INFO  Discovering packages."_qs,
            QString(),
            u"Generated optimized autoload files containing 6219 classes"_qs,
            QString(),
            u"   INFO  Running migrations."_qs,
            QString(),
            migrationLine + dots + failTail,
            QString(),
            u"In Connection.php line 825:"_qs,
            QString(),
            duplicateColumnLine(),
            QStringLiteral("  (Connection: mysql, SQL: alter table `orders` add `%1` decimal(5, 2)").arg(column),
            u"  not null default '0')"_qs,
            QString(),
            u"In Connection.php line 571:"_qs,
            QString(),
            duplicateColumnLine(),
            QString(),
            u"Script exited with code 1. Deployment failed."_qs,
        }.join(u'\n');
    }();
    return log;
}

const QString &DemoData::longLog()
{
    static const QString log = [] {
        QStringList lines{u"Sun Nov 15 08:12:40 UTC 2026"_qs,
                          u"Installing dependencies from lock file (including require-dev)"_qs,
                          u"Package operations: 640 installs, 0 updates, 0 removals"_qs};
        QStringList packages;
        // Builds 640 packages to match the count in the "Package operations" line; the vendor
        // number cycles from 0 to 36 through i % 37.
        for (int i = 1; i <= 640; ++i)
            packages << QStringLiteral("acme-vendor-%1/framework-package-%2").arg(i % 37).arg(i);
        // Every package gets a Downloading line, then a second pass adds an Installing line, so
        // both blocks list the packages in the same order.
        for (const QString &p : std::as_const(packages))
            lines << QStringLiteral("  - Downloading %1 (%2)").arg(p, versionOf(p));
        for (const QString &p : std::as_const(packages))
            lines << QStringLiteral("  - Installing %1 (%2): Extracting archive").arg(p, versionOf(p));
        lines << u"Generating optimized autoload files"_qs << QString()
              << u"\u2728 vite v6.0.3 building for production..."_qs << u"\u2139 transforming..."_qs
              << u"\u2714 1874 modules transformed."_qs << u"\u2139 rendering chunks..."_qs;
        // Adds 600 chunk lines; every fifth one uses the closing branch glyph instead of the
        // middle one.
        for (int k = 1; k <= 600; ++k) {
            const QString branch = k % 5 == 0 ? u"\u2514\u2500"_qs : u"\u251C\u2500"_qs;
            // Multiplying k by 7919 and printing it in hex gives each chunk its own name. The
            // sizes repeat with k: for k = 3 the line shows 3.32 kB, gzip 3.31 kB and map 3.34 kB.
            lines << u"\u2139 \u2502 "_qs + branch + u" public/build/assets/chunk-"_qs + QString::number(7919 * k, 16)
                    + u".js \u2500\u2500\u2500 "_qs + kilobytes(k % 90, k % 10, u'2') + u" \u2502 gzip: "_qs
                    + kilobytes(k % 30, k % 10, u'1') + u" \u2502 map: "_qs + kilobytes(k % 70, k % 10, u'4')
                    + u" \u2502 imports: "_qs + QString::number(k % 12) + u" \u2714"_qs;
        }
        lines << u"\u2714 built in 41.27s"_qs << QString() << u"   INFO  Nothing to migrate."_qs << QString()
              << u"Restarting FPM..."_qs << u"Application deployed!"_qs;
        return lines.join(u'\n');
    }();
    return log;
}

} // namespace vantry
