#include "kit/store/Keychain.h"

#include "kit/store/KeychainError.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QStringDecoder>

#include <qt6keychain/keychain.h>

#include <algorithm>

namespace vantry {

namespace {

// The jobs given up on, by item, until they end. The secret store may still carry such a job out, so a later call on
// the same item starts only after it: the calls on one item take effect in the order they were made.
QHash<QString, QPointer<QKeychain::Job>> &unfinishedJobs()
{
    static QHash<QString, QPointer<QKeychain::Job>> jobs;
    return jobs;
}

void giveUp(QKeychain::Job *job, const QString &item)
{
    // The job deletes itself when it ends (or with the application), so a late answer touches no freed memory.
    job->setAutoDelete(true);
    unfinishedJobs().insert(item, job);
    QObject::connect(job, &QKeychain::Job::finished, [item, job] {
        if (unfinishedJobs().value(item) == job)
            unfinishedJobs().remove(item);
    });
}

// Starts the job once no earlier job on the item is unfinished and waits for it, all within `limit`.
template<typename JobType>
QCoro::Task<JobType *> run(JobType *job, QString item, std::chrono::milliseconds limit)
{
    job->setAutoDelete(false);
    QElapsedTimer waited;
    waited.start();
    if (const QPointer<QKeychain::Job> earlier = unfinishedJobs().value(item)) {
        const auto ended = co_await qCoro(earlier.data(), &QKeychain::Job::finished, limit);
        if (!ended) {
            // Still queued behind it: this one starts when it ends.
            QObject::connect(earlier.data(), &QKeychain::Job::finished, job, &QKeychain::Job::start);
            giveUp(job, item);
            throw KeychainError::timedOut();
        }
    }
    job->start(); // always queued: finished() cannot be emitted before we wait for it
    const auto left = std::max(limit - std::chrono::milliseconds(waited.elapsed()), std::chrono::milliseconds(0));
    const auto finished = co_await qCoro(static_cast<QKeychain::Job *>(job), &QKeychain::Job::finished, left);
    if (!finished) {
        giveUp(job, item);
        throw KeychainError::timedOut();
    }
    co_return job;
}

KeychainError errorOf(const QKeychain::Job *job)
{
    return KeychainError(int(job->error()), job->errorString());
}

// Deletes the finished job once we have its results.
struct JobRelease
{
    QKeychain::Job *job;
    ~JobRelease() { job->deleteLater(); }
};

} // namespace

Keychain::Keychain(QString service, std::chrono::milliseconds timeLimit)
    : m_service(std::move(service)), m_timeLimit(timeLimit)
{
}

QCoro::Task<std::optional<QString>> Keychain::read(QString account) const
{
    auto *job = new QKeychain::ReadPasswordJob(m_service, QCoreApplication::instance());
    job->setKey(account);
    const QString item = m_service + u'/' + account; // named: g++ 12 mishandles temporaries in co_await
    co_await run(job, item, m_timeLimit);
    const JobRelease release{job};

    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw errorOf(job);

    const QByteArray data = job->binaryData();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(data);
    if (decoder.hasError())
        co_return std::nullopt;
    co_return text;
}

QCoro::Task<void> Keychain::write(QString value, QString account) const
{
    auto *job = new QKeychain::WritePasswordJob(m_service, QCoreApplication::instance());
    job->setKey(account);
    job->setTextData(value); // the secret store replaces an existing item's value
    const QString item = m_service + u'/' + account; // named: g++ 12 mishandles temporaries in co_await
    co_await run(job, item, m_timeLimit);
    const JobRelease release{job};

    if (job->error() != QKeychain::NoError)
        throw errorOf(job);
}

QCoro::Task<void> Keychain::remove(QString account) const
{
    auto *job = new QKeychain::DeletePasswordJob(m_service, QCoreApplication::instance());
    job->setKey(account);
    const QString item = m_service + u'/' + account; // named: g++ 12 mishandles temporaries in co_await
    co_await run(job, item, m_timeLimit);
    const JobRelease release{job};

    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw errorOf(job);
}

} // namespace vantry
