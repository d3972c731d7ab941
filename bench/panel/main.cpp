// The panel at scale: 2,000 servers with 10 sites each. Measures the time from a listing change in the store to the
// panel's next paint, and from a keystroke in the search field to the repaint.
#include "app/panel/MenuContentView.h"
#include "kit/ploi/PloiService.h"
#include "kit/store/InMemoryTokenStore.h"
#include "kit/store/PloiAccount.h"
#include "kit/store/ServerStore.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

using namespace vantry;

namespace {

// With ten sites per server, every listing holds 20,000 sites.
constexpr int serverCount = 2000;
constexpr int sitesPerServer = 10;

// Answers from memory at once; `generation` changes one site's status so each pass is a real listing change.
class ListingService : public PloiService
{
public:
    // Read by sites() on every call; the bench bumps it before each measured refresh.
    int generation = 0;

    QCoro::Task<QList<Server>> servers(std::stop_token) override
    {
        QList<Server> list;
        list.reserve(serverCount);
        // Padded to four digits, web-0001 to web-2000, so text order matches numeric order; the
        // address splits i by 250, so server 2000 gets 10.0.8.0.
        for (int i = 1; i <= serverCount; ++i)
            list.append(Server{.id = i, .name = QStringLiteral("web-%1").arg(i, 4, 10, QLatin1Char('0')),
                               .ipAddress = QStringLiteral("10.0.%1.%2").arg(i / 250).arg(i % 250),
                               .status = ServerStatus::active,
                               .services = {ServerService::nginx, ServerService::mysql}});
        co_return list;
    }
    QCoro::Task<QList<Site>> sites(qint64 serverID, std::stop_token) override
    {
        QList<Site> list;
        for (int j = 0; j < sitesPerServer; ++j) {
            // Ids stay distinct while a server has fewer than 100 sites: server 7's are 700 to
            // 709.
            const qint64 id = serverID * 100 + j;
            // Only site 100 changes: active on even generations, suspended on odd, so successive
            // passes always differ by that one status.
            const bool flipped = serverID == 1 && j == 0 && generation % 2 == 1;
            list.append(Site{.id = id, .serverID = serverID,
                             .domain = QStringLiteral("site%1.server%2.example.com").arg(j).arg(serverID),
                             .status = flipped ? SiteStatus::suspended : SiteStatus::active,
                             .hasRepository = true, .phpVersion = QStringLiteral("8.3")});
        }
        co_return list;
    }
    // The remaining requests answer at once with empty values.
    QCoro::Task<DeployStart> deploy(qint64, qint64) override { co_return DeployStart{}; }
    QCoro::Task<QString> rebootServer(qint64) override { co_return QString(); }
    QCoro::Task<void> restartService(ServerService, qint64) override { co_return; }
    QCoro::Task<QList<Deployment>> deployments(qint64, qint64, qint64) override { co_return {}; }
    QCoro::Task<Deployment> deployment(qint64, qint64, QString) override { co_return Deployment{}; }
    QCoro::Task<QString> deployLog(qint64, qint64, QString) override { co_return QString(); }
};

// Notes the first paint of any widget in the panel's window after it is armed.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *window) : m_window(window) {}

    // Restarts the clock and forgets the last paint, so only a paint after this call counts.
    void arm()
    {
        m_clock.start();
        m_painted = -1;
    }
    qint64 paintedAfterNs() const { return m_painted; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The clock is invalid until the first arm, so earlier paints are ignored; once one is
        // noted, the rest wait for the next arm.
        if (event->type() == QEvent::Paint && m_painted < 0 && m_clock.isValid()) {
            auto *widget = qobject_cast<QWidget *>(watched);
            // Paints of widgets in other windows do not stop the clock.
            if (widget && widget->window() == m_window)
                m_painted = m_clock.nsecsElapsed();
        }
        // Never consumes the event: the widget still paints, and the watch only looks.
        return false;
    }

private:
    QWidget *m_window;
    QElapsedTimer m_clock;
    qint64 m_painted = -1;
};

// Milliseconds until the armed watch saw a paint; exits when none came.
double waitForPaint(const PaintWatch &watch)
{
    // Two seconds without a paint ends the whole bench with exit code 1.
    if (!QTest::qWaitFor([&watch] { return watch.paintedAfterNs() >= 0; }, 2000)) {
        std::fprintf(stderr, "bench_panel: the panel did not repaint\n");
        std::exit(1);
    }
    return watch.paintedAfterNs() / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // For an even count this takes the upper of the two middle values: with 52 samples, index 26,
    // the 27th smallest.
    return values[values.size() / 2];
}

// The median against `bound`; the worst case too when it has a bound of its own.
void report(const char *name, const std::vector<double> &ms, double bound, std::optional<double> worstBound = {})
{
    const double mid = median(ms);
    const double worst = *std::max_element(ms.begin(), ms.end());
    std::printf("BENCH %s %.2f ms bound=%.0f ratio=%.3f\n", name, mid, bound, mid / bound);
    if (worstBound)
        std::printf("BENCH %s_max %.2f ms bound=%.0f ratio=%.3f\n", name, worst, *worstBound, worst / *worstBound);
    else
        std::printf("BENCH %s_max %.2f ms\n", name, worst);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults = UserDefaults::atPath(dir.filePath(QStringLiteral("defaults.conf")));
    const PloiAccount account{QStringLiteral("A"), QStringLiteral("Work"), AccountColor::blue};
    // Written before the store is made, with a token under the same account id in the token store.
    defaults->set(ServerStore::accountsKey(), PloiAccount::encodeList({account}));
    InMemoryTokenStore tokens({{account.id, QStringLiteral("token")}});
    auto service = std::make_shared<ListingService>();
    // Whatever token it gets, the factory hands back the one shared service, so the generation
    // bumped below is what the store's listing reads.
    ServerStore store(&tokens, defaults.get(), [service](const QString &) { return service; }, 120);
    MenuContentView view(store, *defaults);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return 1;
    // A first full listing before the watch is installed, so the passes below time changes rather
    // than the first fill; the wait lets its paints pass.
    QCoro::waitFor(store.refresh());
    QTest::qWait(50);

    PaintWatch watch(&view);
    // Installed on the application, the filter sees the paint events of every widget.
    app.installEventFilter(&watch);
    // The clock starts when the store announces the new listing.
    QObject::connect(&store, &ServerStore::sitesChanged, &view, [&watch] { watch.arm(); });

    std::vector<double> listing;
    for (int pass = 0; pass < 15; ++pass) {
        ++service->generation;
        QCoro::waitFor(store.refresh());
        listing.push_back(waitForPaint(watch));
        // A short pause between passes lets the event loop settle before the next refresh.
        QTest::qWait(20);
    }
    // The median is bounded at 50 ms; the worst pass is printed without a bound.
    report("panel_listing_to_paint", listing, 50);

    auto *field = view.findChild<QLineEdit *>(QStringLiteral("searchField"));
    std::vector<double> typing;
    const QString keys = QStringLiteral("site3.server1");
    // Two rounds of 13 keys typed and 13 backspaces give 52 samples.
    for (int round = 0; round < 2; ++round) {
        for (const QChar key : keys) {
            // Armed just before the key, so each sample runs from the keystroke to the first
            // repaint in the panel's window.
            watch.arm();
            QTest::keyClick(field, key.toLatin1());
            typing.push_back(waitForPaint(watch));
            QTest::qWait(5);
        }
        // As many backspaces as keys empty the field, so the second round starts as the first did.
        for (qsizetype i = 0; i < keys.size(); ++i) {
            watch.arm();
            QTest::keyClick(field, Qt::Key_Backspace);
            typing.push_back(waitForPaint(watch));
            QTest::qWait(5);
        }
    }
    // Every keystroke within a frame, not only the typical one.
    report("panel_keystroke_to_paint", typing, 16, 16);
    return 0;
}
