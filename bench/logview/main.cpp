// Time from a failed deploy's 200,000-line log arriving to its highlighted excerpt being scrolled into view.
#include "app/panel/DeploymentDetail.h"
#include "app/panel/DeploysView.h"
#include "app/panel/DeploysWindow.h"
#include "app/panel/LogView.h"
#include "kit/ploi/PloiClient.h"
#include "kit/store/InMemoryTokenStore.h"
#include "kit/store/ServerStore.h"
#include "platform/UserDefaults.h"
#include "support/Await.h"
#include "support/FakePloiServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

using namespace vantry;

namespace {

constexpr int lineCount = 200000;
constexpr double boundMs = 250;

QString makeLog()
{
    QStringList lines;
    lines.reserve(lineCount);
    for (int i = 0; i < lineCount - 12; ++i)
        lines << QStringLiteral("  - Installing acme-vendor-%1/framework-package-%2 (v%3.%4.%5): Extracting archive")
                     .arg(i % 37)
                     .arg(i)
                     .arg(i % 9)
                     .arg(i % 17)
                     .arg(i % 5);
    lines << u"Migrating: 2026_11_15_000000_create_orders_table"_qs
          << u"SQLSTATE[42S01]: Base table or view already exists: 1050 Table 'orders' already exists"_qs
          << u"  at vendor/laravel/framework/src/Illuminate/Database/Connection.php:801"_qs;
    for (int i = 0; i < 9; ++i)
        lines << QStringLiteral("    %1   vendor/laravel/framework/src/Illuminate/Database/Connection.php:%2").arg(i + 1).arg(560 + i);
    return lines.join(u'\n');
}

void report(const char *name, QList<double> samples)
{
    std::sort(samples.begin(), samples.end());
    const double median = samples.at(samples.size() / 2);
    std::printf("BENCH %s %.1f ms bound=%.0f ratio=%.3f\n", name, median, boundMs, median / boundMs);
    std::fflush(stdout);
}

// The work done when the log arrives: the view is built (text, excerpt, highlight) and the reveal runs. The
// rest of the log goes in afterwards, a part per event-loop turn; `complete` gets the time until it is all in.
double revealOnce(const QString &log, double *complete = nullptr)
{
    QWidget host;
    host.resize(560, 460);
    auto *layout = new QVBoxLayout(&host);
    host.show();
    (void)QTest::qWaitForWindowExposed(&host);

    QElapsedTimer timer;
    timer.start();
    auto *view = new LogView(log, true, &host);
    layout->addWidget(view);
    if (!QTest::qWaitFor([view] { return view->revealed(); }, 20000))
        qFatal("the excerpt was never revealed");
    const double revealed = double(timer.nsecsElapsed()) / 1e6;
    if (complete) {
        if (!QTest::qWaitFor([view] { return view->isComplete(); }, 60000) || view->toPlainText() != log)
            qFatal("the log never went in whole");
        *complete = double(timer.nsecsElapsed()) / 1e6;
    }
    return revealed;
}

// The same inside a real deploys window, the log coming from the fake Ploi server; timed from the moment the
// answer is sent to the reveal, so the transfer and the client's decoding of 33 MB of JSON are included.
double windowOnce(const QByteArray &body, qint64 siteID, double *fetch)
{
    QTemporaryDir directory;
    FakePloiServer server;
    QNetworkAccessManager network;
    InMemoryTokenStore tokens;
    auto defaults = UserDefaults::atPath(directory.filePath(u"defaults.conf"_qs));
    server.on("GET", "/api/servers",
              FakePloiServer::page({QJsonObject{{u"id"_qs, 1}, {u"name"_qs, u"web-1"_qs}}}));
    server.on("GET", "/api/servers/1/sites",
              FakePloiServer::page({QJsonObject{{u"id"_qs, siteID}, {u"server_id"_qs, 1}, {u"domain"_qs, u"big.example"_qs}}}));
    const QByteArray deployments = "/api/servers/1/sites/" + QByteArray::number(siteID) + "/deployments";
    server.on("GET", deployments,
              FakePloiServer::page({QJsonObject{{u"id"_qs, u"big"_qs}, {u"status"_qs, u"failed"_qs}}}));
    QElapsedTimer timer;
    server.on("GET", deployments + "/big/log", [&timer, &body](const FakeRequest &) {
        timer.start(); // the answer goes out now; on loopback it arrives at once
        return FakePloiServer::json(200, body);
    });
    ServerStore store(&tokens, defaults.get(),
                      [&](const QString &token) { return std::make_shared<PloiClient>(token, server.baseURL(), &network); },
                      120);
    test::await(store.addAccount(u"Bench"_qs, AccountColor::blue, u"token"_qs));

    // The store's fetch alone, for comparison: what the window waits for before its own work starts.
    timer.invalidate();
    const QString fetched = test::await(store.deployLog(store.sites().value(1).first(), u"big"_qs), 60000);
    *fetch = double(timer.nsecsElapsed()) / 1e6;
    if (fetched.size() < lineCount)
        qFatal("the log did not arrive whole");

    DeploysWindow::open(store.sites().value(1).first(), u"web-1"_qs, u"big"_qs, store);
    DeploysView *view = DeploysWindow::window(siteID)->view();
    if (!QTest::qWaitFor(
            [view] { return view->detail() && view->detail()->logView() && view->detail()->logView()->revealed(); },
            60000))
        qFatal("the window never revealed the excerpt");
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    DeploysWindow::window(siteID)->close();
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString log = makeLog();
    std::printf("log: %d lines, %.1f MB\n", lineCount, double(log.size()) * 2 / 1e6);

    // The parts, for finding where the time goes.
    QList<double> extract, setText;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        (void)LogExcerpt::extract(log);
        extract << double(timer.nsecsElapsed()) / 1e6;
        QPlainTextEdit edit;
        timer.restart();
        edit.setPlainText(log);
        setText << double(timer.nsecsElapsed()) / 1e6;
    }
    // Unbounded: the excerpt search, and what putting the whole text in at once would cost.
    std::sort(extract.begin(), extract.end());
    std::sort(setText.begin(), setText.end());
    std::printf("BENCH logview_part_extract %.1f ms\n", extract.at(extract.size() / 2));
    std::printf("BENCH logview_part_set_text %.1f ms\n", setText.at(setText.size() / 2));

    QList<double> direct, complete;
    for (int i = 0; i < 5; ++i) {
        double all = 0;
        direct << revealOnce(log, &all);
        complete << all;
    }
    report("logview_reveal", direct);
    // Not bounded: the view stays responsive while this runs in parts.
    std::sort(complete.begin(), complete.end());
    std::printf("BENCH logview_complete %.1f ms\n", complete.at(complete.size() / 2));

    const QByteArray body = QJsonDocument(QJsonObject{{u"data"_qs, QJsonObject{{u"content"_qs, log}}}}).toJson(QJsonDocument::Compact);
    QList<double> window, fetch;
    for (int i = 0; i < 3; ++i) {
        double fetched = 0;
        window << windowOnce(body, 100 + i, &fetched);
        fetch << fetched;
    }
    std::sort(fetch.begin(), fetch.end());
    std::sort(window.begin(), window.end());
    // Both dominated by the transfer and decoding of the answer, which come before the log arrives.
    std::printf("BENCH logview_part_fetch %.1f ms\n", fetch.at(fetch.size() / 2));
    std::printf("BENCH logview_window_reveal %.1f ms\n", window.at(window.size() / 2));
    return 0;
}
