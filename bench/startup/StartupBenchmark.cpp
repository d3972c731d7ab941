// Cold start of `vantry -VantryDemo YES` to its first painted panel and to its panel painted with the listing in, and
// its resident memory once the first refresh has filled the shown panel, each next to a bare Qt Widgets program with
// a tray icon and one window, in one run.
// Both run offscreen, where there is no tray, so each shows its window at once. Then the first click on the tray icon
// of a warm application (started, first listing in) to its painted panel (bench_startup_click).
//   BENCH startup_time_vantry <ms> ms bound=<1.3 × bare> ratio=<vantry / bare>
//   BENCH startup_listing_vantry <ms> ms ratio=<vantry / bare>
//   BENCH startup_rss_vantry <MiB> MiB ratio=<vantry / bare>
//   BENCH startup_rss_ratio <vantry / bare> x bound=1.3
//   BENCH click_to_panel_warm <ms> ms bound=50

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

constexpr int runs = 7;
constexpr int timeoutMs = 20000;

struct Sample
{
    double startMs = 0;
    double listedMs = 0;
    double rssMiB = 0;
};

double residentMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').constFirst().toDouble() / 1024.0;
    }
    return 0;
}

// Offscreen, with the start-up marks on, in a throwaway home.
QProcessEnvironment environment(const QTemporaryDir &home)
{
    QDir(home.path()).mkpath(QStringLiteral("runtime"));
    // A runtime folder anyone else may enter makes Qt complain and repair it on every start.
    QFile::setPermissions(
        home.filePath(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vantry.shell.debug=true"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    return env;
}

// Starts the program and waits for `paintedLine`, then for `listedLine` and `settledLine` (when given) before reading
// its memory.
std::optional<Sample> measure(const QString &program, const QStringList &arguments, const QByteArray &paintedLine,
    const QByteArray &listedLine, const QByteArray &settledLine)
{
    QTemporaryDir home;
    QProcess process;
    process.setProcessEnvironment(environment(home));
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // The marks arrive on standard error; waitForReadyRead watches the current read channel only.
    process.setReadChannel(QProcess::StandardError);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForStarted(timeoutMs))
        return std::nullopt;

    QByteArray log;
    Sample sample;
    const auto waitFor = [&](const QByteArray &line) {
        while (!log.contains(line)) {
            if (clock.elapsed() > timeoutMs || process.state() == QProcess::NotRunning)
                return false;
            process.waitForReadyRead(20);
            log += process.readAllStandardError();
        }
        return true;
    };
    bool ok = waitFor(paintedLine);
    sample.startMs = double(clock.nsecsElapsed()) / 1e6;
    if (ok && !listedLine.isEmpty()) {
        ok = waitFor(listedLine);
        sample.listedMs = double(clock.nsecsElapsed()) / 1e6;
    }
    if (ok && !settledLine.isEmpty())
        ok = waitFor(settledLine);
    // Let the panel repaint with what the refresh brought.
    QThread::msleep(300);
    sample.rssMiB = residentMiB(process.processId());
    process.kill();
    process.waitForFinished(3000);
    if (!ok) {
        std::fprintf(stderr, "%s did not reach its mark:\n%s\n", qPrintable(program), log.constData());
        return std::nullopt;
    }
    return sample;
}

// The click helper's own measurement: "click <ms>".
std::optional<double> measureClick()
{
    QTemporaryDir home;
    QProcess process;
    process.setProcessEnvironment(environment(home));
    process.start(QStringLiteral(CLICK_BINARY), {});
    if (!process.waitForFinished(timeoutMs) || process.exitCode() != 0) {
        std::fprintf(stderr, "the click helper failed:\n%s\n", process.readAllStandardError().constData());
        return std::nullopt;
    }
    const QByteArray out = process.readAllStandardOutput().trimmed();
    if (!out.startsWith("click "))
        return std::nullopt;
    return out.mid(6).toDouble();
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString vantry = QStringLiteral(VANTRY_BINARY);
    const QString bare = QStringLiteral(BARE_BINARY);

    QList<double> vantryStart, vantryListed, vantryRSS, bareStart, bareRSS, click;
    // Alternate the two so drifts of the machine hit both alike; the first round only warms the file cache.
    for (int round = 0; round <= runs; ++round) {
        const auto v
            = measure(vantry, { QStringLiteral("-VantryDemo"), QStringLiteral("YES") }, "vantry.shell: panel painted",
                "vantry.shell: listing painted", "vantry.shell: listing refreshed");
        const auto b = measure(bare, {}, "painted", {}, {});
        const auto c = measureClick();
        if (!v || !b || !c)
            return 1;
        if (round == 0)
            continue;
        vantryStart.append(v->startMs);
        vantryListed.append(v->listedMs);
        vantryRSS.append(v->rssMiB);
        bareStart.append(b->startMs);
        bareRSS.append(b->rssMiB);
        click.append(*c);
    }

    const double vStart = median(vantryStart), bStart = median(bareStart);
    const double vRSS = median(vantryRSS), bRSS = median(bareRSS);
    std::printf("BENCH startup_time_bare %.1f ms\n", bStart);
    std::printf("BENCH startup_time_vantry %.1f ms bound=%.1f ratio=%.2f\n", vStart, 1.3 * bStart, vStart / bStart);
    const double vListed = median(vantryListed);
    std::printf("BENCH startup_listing_vantry %.1f ms ratio=%.2f\n", vListed, vListed / bStart);
    std::printf("BENCH startup_rss_bare %.1f MiB\n", bRSS);
    std::printf("BENCH startup_rss_vantry %.1f MiB ratio=%.2f\n", vRSS, vRSS / bRSS);
    std::printf("BENCH startup_rss_ratio %.2f x bound=1.3\n", vRSS / bRSS);
    std::printf("BENCH click_to_panel_warm %.1f ms bound=50\n", median(click));
    return 0;
}
