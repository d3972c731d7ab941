// A 200,000-line deploy log (about 20 MB) with colour sequences on every line: times the removal of terminal
// escapes against `sed -E` doing the same on the same file, and the failure excerpt against a full line split.
#include "kit/ploi/LogExcerpt.h"
#include "kit/ploi/TerminalEscapes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace vantry;

namespace {

constexpr int lineCount = 200000;
constexpr int runs = 5;

QString syntheticLog()
{
    QString log;
    log.reserve(qsizetype(lineCount) * 104);
    for (int i = 1; i <= lineCount - 6; ++i) {
        // A window title now and then, and the "ESC(B ESC[m" reset that `tput sgr0` prints.
        if (i % 1000 == 0)
            log += QStringLiteral("\x1B]0;deploy %1\x07\x1B]8;;https://example.com/%1\x1B\\changelog\x1B]8;;\x1B\\\n")
                       .arg(i);
        log += QStringLiteral("\x1B[32m  - Installing\x1B(B\x1B[m \x1B[1mvendor-%1/package-%2\x1B[22m "
                              "(\x1B[33mv%3.%4.%5\x1B[39m): Extracting \x1B[2K[%2/%6]\n")
                   .arg(i % 53)
                   .arg(i)
                   .arg(i % 9)
                   .arg(i % 17)
                   .arg(i % 23)
                   .arg(lineCount);
    }
    log += QStringLiteral("\x1B[1;31mIn Connection.php line 825:\x1B[0m\n\n"
                          "\x1B[41;37m  SQLSTATE[42S21]: Column already exists: error 1060 \x1B[0m\n"
                          "\x1B[33m  create mode 100644 app/errors.php\x1B[0m\n\n"
                          "\x1B[31mScript exited with code 1. Deployment failed.\x1B[0m");
    return log;
}

// Best of several runs, in milliseconds.
double best(const std::function<void()> &work)
{
    double fastest = 1e300;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        fastest = std::min(fastest, timer.nsecsElapsed() / 1e6);
    }
    return fastest;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary directory\n");
        return 1;
    }
    const QString log = syntheticLog();
    const QString input = dir.filePath(QStringLiteral("deploy.log"));
    const QString output = dir.filePath(QStringLiteral("clean.log"));
    {
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly) || file.write(log.toUtf8()) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(input));
            return 1;
        }
    }

    QString cleaned;
    const double escapeMs = best([&] { cleaned = removeTerminalEscapes(log); });

    // The same sequences in POSIX ERE, run byte-wise (sed's fastest mode); no shell is involved. Control sequences,
    // control strings with printable text ended by BEL or ESC backslash, and escape sequences.
    const QString script = QStringLiteral("s#\x1B(\\[[0-?]*[ -/]*[@-~]|[]PX^_][^\x01-\x1F\x7F]*(\x07|\x1B\\\\)"
                                          "|[ -/]+[0-~]|[0-OQ-WYZ\\\\`-~])##g");
    bool sedFailed = false;
    const double sedMs = best([&] {
        QProcess sed;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        sed.setProcessEnvironment(env);
        sed.setStandardOutputFile(output);
        sed.start(QStringLiteral("sed"), {QStringLiteral("-E"), script, input});
        if (!sed.waitForFinished(120000) || sed.exitStatus() != QProcess::NormalExit || sed.exitCode() != 0)
            sedFailed = true;
    });
    QFile sedResult(output);
    if (sedFailed || !sedResult.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "sed did not run\n");
        return 1;
    }
    if (sedResult.readAll() != cleaned.toUtf8()) {
        std::fprintf(stderr, "sed and removeTerminalEscapes disagree\n");
        return 1;
    }

    qsizetype pieces = 0;
    const double splitMs = best([&] { pieces = cleaned.split(u'\n', Qt::SkipEmptyParts).size(); });
    std::optional<LogExcerpt> excerpt;
    LogExcerpt::extract(QStringLiteral("warm up the patterns: error"));
    const double extractMs = best([&] { excerpt = LogExcerpt::extract(cleaned); });
    if (!excerpt || excerpt->lines.size() != 3
        || excerpt->lines[0] != QStringLiteral("SQLSTATE[42S21]: Column already exists: error 1060") || pieces < lineCount - 2) {
        std::fprintf(stderr, "unexpected excerpt\n");
        return 1;
    }

    std::printf("BENCH logs_size_mb %.1f MB\n", log.toUtf8().size() / 1e6);
    std::printf("BENCH logs_escape_ms %.2f ms\n", escapeMs);
    std::printf("BENCH logs_sed_ms %.2f ms ratio=%.3f\n", sedMs, escapeMs / sedMs);
    std::printf("BENCH logs_split_ms %.2f ms\n", splitMs);
    std::printf("BENCH logs_extract_ms %.3f ms bound=1\n", extractMs);
    return 0;
}
