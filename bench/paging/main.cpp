// Lists 2,000 servers (40 pages, one after another) and then the sites of 200 servers at once from the fake
// Ploi server, every answer delayed by 20 ms, and compares the wall time with what the transport allows:
// the sequential pages plus the rounds that Qt's 6 connections per host (HTTP/1.1) need for 200 requests.
// First, on its own, the process's peak resident memory while a 1 GiB chunked body (no length) is refused: it is
// counted as it arrives and refused at the 64 MiB cap, never gathered whole.
#include "kit/ploi/PloiAPIError.h"
#include "kit/ploi/PloiClient.h"
#include "support/ChunkedBodyServer.h"
#include "support/FakePloiServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <vector>

using namespace vantry;

namespace {

constexpr int serverCount = 2000;
constexpr int sitesOf = 200;
constexpr int sitesPerServer = 3;
constexpr int latencyMs = 20;
constexpr int connectionsPerHost = 6;
constexpr int pageSize = 50;
constexpr qint64 chunkedBodyBytes = qint64(1) << 30;
constexpr double chunkedPeakBoundMiB = 150;

struct Refusal
{
    bool done = false;
    QString failure;
    QEventLoop *loop = nullptr;
};

QCoro::Task<void> listServers(PloiClient &client, Refusal &result)
{
    try {
        QCoro::Task<QList<Server>> listing = client.servers();
        co_await listing;
        result.failure = u"the body was accepted"_qs;
    } catch (const PloiAPIError &error) {
        result.failure = error.userMessage();
    }
    result.done = true;
    if (result.loop)
        result.loop->quit();
}

// The peak resident memory of the process in MiB once the body is refused, and how much of it had been sent;
// a negative peak if it was not refused for its size.
std::pair<double, double> measureChunkedRefusal()
{
    // Served from a thread of its own, as fast as the client takes it.
    ChunkedBodyServer server(chunkedBodyBytes, ChunkedBodyServer::End::lastChunk);
    QNetworkAccessManager network;
    PloiClient client(u"bench-token"_qs, server.baseURL(), &network);
    QEventLoop loop;
    Refusal result { .loop = &loop };
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    QCoro::Task<void> run = listServers(client, result);
    if (!result.done)
        loop.exec();
    const double sentMiB = double(server.bytesSent()) / (1024 * 1024);
    if (!result.done || !result.failure.startsWith(u"Ploi's response is too large to read"_qs)) {
        std::fprintf(stderr, "bench_paging: the chunked body was not refused for its size: %s\n",
            qPrintable(result.done ? result.failure : u"timed out"_qs));
        return { -1, sentMiB };
    }
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return { double(usage.ru_maxrss) / 1024, sentMiB }; // ru_maxrss is in KiB on Linux
}

struct Result
{
    bool done = false;
    QString failure;
    qsizetype servers = 0;
    qsizetype sites = 0;
    QEventLoop *loop = nullptr;
};

QCoro::Task<void> listEverything(PloiClient &client, Result &result)
{
    try {
        QCoro::Task<QList<Server>> listing = client.servers();
        const QList<Server> servers = co_await listing;
        result.servers = servers.size();
        std::vector<QCoro::Task<QList<Site>>> fetches;
        fetches.reserve(sitesOf);
        for (int i = 0; i < sitesOf; ++i)
            fetches.push_back(client.sites(servers.at(i).id)); // each starts at once
        for (auto &fetch : fetches)
            result.sites += (co_await fetch).size();
    } catch (const PloiAPIError &error) {
        result.failure = error.userMessage();
    }
    result.done = true;
    if (result.loop)
        result.loop->quit();
}

struct Measurement
{
    bool ok = false;
    qint64 wallMs = 0;
    int requests = 0;
    int connections = 0;
};

// One cold run: a fresh server and network manager, so every run opens its own connections.
Measurement measure(const QJsonArray &servers, const QList<QJsonArray> &sitesByServer)
{
    FakePloiServer server;
    QNetworkAccessManager network;
    for (qsizetype i = 0; i < sitesByServer.size(); ++i)
        server.on("GET", QStringLiteral("/api/servers/%1/sites").arg(i + 1).toLatin1(),
            FakePloiServer::paged(sitesByServer.at(i)));
    server.on("GET", "/api/servers", FakePloiServer::paged(servers));
    server.setLatency(latencyMs);

    PloiClient client(u"bench-token"_qs, server.baseURL(), &network);
    QEventLoop loop;
    Result result { .loop = &loop };
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    QCoro::Task<void> run = listEverything(client, result);
    if (!result.done)
        loop.exec();
    const qint64 wall = clock.elapsed();

    if (!result.done || !result.failure.isEmpty() || result.servers != serverCount
        || result.sites != qsizetype(sitesOf) * sitesPerServer) {
        std::fprintf(stderr, "bench_paging: run failed: %s (servers %lld, sites %lld)\n",
            qPrintable(result.done ? result.failure : u"timed out"_qs), qlonglong(result.servers),
            qlonglong(result.sites));
        return {};
    }
    return { true, wall, server.requestCount(), server.connectionsAccepted() };
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(u"vantry.*.debug=false"_qs); // stderr writes would be measured too

    // Before anything else, so the peak is this refusal's own.
    const auto [peakMiB, sentMiB] = measureChunkedRefusal();
    if (peakMiB < 0)
        return 1;
    std::printf("BENCH chunked_1gib_peak_memory %.1f MiB bound=%.0f ratio=%.2f\n", peakMiB, chunkedPeakBoundMiB,
        peakMiB / chunkedPeakBoundMiB);
    std::printf("BENCH chunked_1gib_sent_before_refusal %.1f MiB\n", sentMiB);

    QJsonArray servers;
    QList<QJsonArray> sitesByServer;
    for (int id = 1; id <= serverCount; ++id) {
        servers.append(QJsonObject { { u"id"_qs, id }, { u"name"_qs, QStringLiteral("web-%1").arg(id) },
            { u"ip_address"_qs, u"10.0.0.1"_qs }, { u"status"_qs, u"active"_qs } });
        QJsonArray sites;
        for (int s = 1; s <= sitesPerServer; ++s) {
            sites.append(QJsonObject { { u"id"_qs, id * 10 + s }, { u"server_id"_qs, id },
                { u"domain"_qs, QStringLiteral("site%1.example.com").arg(id * 10 + s) },
                { u"status"_qs, u"active"_qs } });
        }
        sitesByServer.append(sites);
    }

    // The best of three cold runs: a busy machine only ever adds time.
    Measurement best;
    int mostRequests = 0;
    for (int run = 0; run < 3; ++run) {
        const Measurement m = measure(servers, sitesByServer);
        if (!m.ok)
            return 1;
        mostRequests = qMax(mostRequests, m.requests);
        if (!best.ok || m.wallMs < best.wallMs)
            best = m;
    }

    const int pages = (serverCount + pageSize - 1) / pageSize;
    const int rounds = (sitesOf + connectionsPerHost - 1) / connectionsPerHost;
    const qint64 bound = qint64(pages + rounds) * latencyMs;
    const int requestBound = pages + sitesOf;
    std::printf("BENCH paging_wall %lld ms bound=%lld ratio=%.2f\n", qlonglong(best.wallMs), qlonglong(bound),
        double(best.wallMs) / double(bound));
    std::printf("BENCH paging_requests %d count bound=%d\n", mostRequests, requestBound);
    std::printf("BENCH paging_connections %d count\n", best.connections);
    return 0;
}
