/*
 * Checks InMemoryTokenStore. Tokens come back exactly as stored, padding and the empty string
 * included, and only nullopt removes an entry. Calls from several threads at once leave every
 * entry as its own thread last set it.
 */
#include "kit/store/InMemoryTokenStore.h"
#include "support/Await.h"

#include <QTest>
#include <QThread>

#include <memory>
#include <vector>

using namespace vantry;
using vantry::test::await;

class InMemoryTokenStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storesAsGiven()
    {
        // Seeded through the constructor with one account id and its token.
        InMemoryTokenStore store({{u"seeded"_qs, u"demo-token"_qs}});
        QCOMPARE(await(store.token(u"seeded"_qs)), std::optional<QString>(u"demo-token"_qs));
        QCOMPARE(await(store.token(u"other"_qs)), std::nullopt);

        await(store.setToken(u"  padded\n"_qs, u"a"_qs));
        QCOMPARE(await(store.token(u"a"_qs)), std::optional<QString>(u"  padded\n"_qs)); // no trimming

        await(store.setToken(QString(), u"a"_qs)); // empty is stored, not removed
        QCOMPARE(await(store.token(u"a"_qs)), std::optional<QString>(QString()));

        await(store.setToken(std::nullopt, u"a"_qs));
        QCOMPARE(await(store.token(u"a"_qs)), std::nullopt);
        await(store.setToken(std::nullopt, u"a"_qs)); // removing a missing entry is fine
    }

    void callableFromAnyThread()
    {
        InMemoryTokenStore store;
        // Four threads each write, read and, for odd i, remove 500 ids of their own, so of the
        // 2000 entries only the even half stays stored.
        constexpr int threads = 4;
        constexpr int perThread = 500;
        std::vector<std::unique_ptr<QThread>> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back(QThread::create([&store, t] {
                for (int i = 0; i < perThread; ++i) {
                    const QString id = u"%1-%2"_qs.arg(t).arg(i);
                    // The in-memory store finishes at once, so the task is done when the call returns.
                    store.setToken(id, id);
                    store.token(id);
                    if (i % 2)
                        store.setToken(std::nullopt, id);
                }
            }));
            workers.back()->start();
        }
        // Each worker gets 20 s to finish before the test fails.
        for (auto &worker : workers)
            QVERIFY(worker->wait(20000));

        for (int t = 0; t < threads; ++t) {
            for (int i = 0; i < perThread; ++i) {
                const QString id = u"%1-%2"_qs.arg(t).arg(i);
                // Odd ids were removed on their own thread; even ones hold their own id as the
                // token.
                QCOMPARE(await(store.token(id)), i % 2 ? std::nullopt : std::optional<QString>(id));
            }
        }
    }
};

QTEST_GUILESS_MAIN(InMemoryTokenStoreTest)
#include "InMemoryTokenStoreTest.moc"
