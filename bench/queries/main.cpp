// Search and favourites over a large listing: 2,000 servers with 10 sites each, the panel's queries timed per call.

#include "kit/store/InMemoryTokenStore.h"
#include "kit/store/ServerStore.h"
#include "platform/UserDefaults.h"
#include "support/Await.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vantry;

namespace {

// Fills a ServerStore from an in-memory service with 2,000 servers of 10 sites each and marks five
// favourites. It then times the store's groups and favorites queries for an empty query, a
// one-letter query and a query that matches nothing. medianMs runs each call 41 times and keeps
// the median. Each result is printed as a BENCH line with a 5 ms bound and the ratio to it.
constexpr int serverCount = 2000;
constexpr int sitesPerServer = 10;
constexpr double boundMs = 5;

// Answers from memory, so filling the store costs no network.
class ListingService final : public PloiService
{
public:
    QCoro::Task<QList<Server>> servers(std::stop_token) override
    {
        QList<Server> result;
        for (int i = 1; i <= serverCount; ++i) {
            Server server;
            server.id = i;
            // Names are zero-padded to four digits, so server 7 is "web-0007".
            server.name = u"web-%1"_qs.arg(i, 4, 10, QChar(u'0'));
            server.ipAddress = u"10.%1.%2.1"_qs.arg(i / 256).arg(i % 256);
            server.status = ServerStatus::active;
            result.append(server);
        }
        co_return result;
    }

    QCoro::Task<QList<Site>> sites(qint64 serverID, std::stop_token) override
    {
        QList<Site> result;
        for (int j = 0; j < sitesPerServer; ++j) {
            Site site;
            // Site IDs stay unique while there are fewer than 100 sites per server; server 7 gets
            // 700 to 709.
            site.id = serverID * 100 + j;
            site.serverID = serverID;
            // One server in twenty carries accented domains, which take the slower folding path.
            site.domain = serverID % 20 == 0 ? u"m\u00FCnchen-%1-%2.de"_qs.arg(serverID).arg(j)
                                             : u"shop-%1-%2.example.com"_qs.arg(serverID).arg(j);
            site.status = SiteStatus::active;
            result.append(site);
        }
        co_return result;
    }

    // The remaining calls answer at once with default values.
    QCoro::Task<DeployStart> deploy(qint64, qint64) override { co_return DeployStart {}; }
    QCoro::Task<QString> rebootServer(qint64) override { co_return QString(); }
    QCoro::Task<void> restartService(ServerService, qint64) override { co_return; }
    QCoro::Task<QList<Deployment>> deployments(qint64, qint64, qint64) override { co_return QList<Deployment> {}; }
    QCoro::Task<Deployment> deployment(qint64, qint64, QString) override { co_return Deployment {}; }
    QCoro::Task<QString> deployLog(qint64, qint64, QString) override { co_return QString(); }
};

template<typename F> double medianMs(F call)
{
    // An odd count puts the median at exactly one index, 20.
    constexpr int runs = 41;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        call();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    // nth_element only moves the 21st smallest time to index 20, which is all the median needs,
    // without a full sort.
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    return times[runs / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const auto defaults = UserDefaults::atPath(dir.filePath(u"defaults.conf"_qs));
    InMemoryTokenStore tokens;
    ServerStore store(
        &tokens, defaults.get(), [](const QString &) { return std::make_shared<ListingService>(); }, 120);

    // addAccount runs to completion here before anything is timed.
    test::await(store.addAccount(u"Agency"_qs, AccountColor::blue, u"token"_qs));
    // Stop is requested on the store's auto refresh once the account is in, before the favourites
    // are marked and the queries are timed.
    store.autoRefresh()->request_stop();
    // Favourites spread over the listing, as a user would mark a handful.
    for (qint64 serverID : { 7, 450, 999, 1500, 1980 })
        store.toggleFavorite(store.sites().value(serverID).first());

    std::printf("BENCH queries_servers %lld servers\n", static_cast<long long>(store.servers().size()));
    const struct
    {
        const char *name;
        QString query;
    } queries[] = { { "empty", QString() }, { "one_letter", u"e"_qs }, { "no_match", u"zqx"_qs } };
    for (const auto &q : queries) {
        // The query results go into shown and are read at the end of the loop, so the timed calls'
        // results are used.
        qsizetype shown = 0;
        // groups assigns and favorites adds, so after both, shown is the last groups size plus the
        // last favorites size.
        const double groupsMs = medianMs([&] { shown = store.groups(q.query).size(); });
        const double favoritesMs = medianMs([&] { shown += store.favorites(q.query).size(); });
        // The ratio is the median over the 5 ms bound; 2.5 ms prints 0.500.
        std::printf("BENCH queries_groups_%s_ms %.3f ms bound=%.0f ratio=%.3f\n", q.name, groupsMs, boundMs,
            groupsMs / boundMs);
        std::printf("BENCH queries_favorites_%s_ms %.3f ms bound=%.0f ratio=%.3f\n", q.name, favoritesMs, boundMs,
            favoritesMs / boundMs);
        if (shown < 0)
            return 1;
    }
    return 0;
}
