#include "kit/store/Keychain.h"

#include "kit/store/KeychainError.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QStringDecoder>

#include <qt6keychain/keychain.h>

namespace vantry {

namespace {

// Starts the job and waits for it at most `limit`. The job belongs to the application object and is never
// deleted while the secret store still works on it: a job that times out deletes itself when it finishes
// (or with the application), so a late answer touches no freed memory.
template<typename JobType>
QCoro::Task<JobType *> run(JobType *job, std::chrono::milliseconds limit)
{
    job->setAutoDelete(false);
    job->start(); // always queued: finished() cannot be emitted before we wait for it
    const auto finished = co_await qCoro(static_cast<QKeychain::Job *>(job), &QKeychain::Job::finished, limit);
    if (!finished) {
        job->setAutoDelete(true);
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
    co_await run(job, m_timeLimit);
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
    co_await run(job, m_timeLimit);
    const JobRelease release{job};

    if (job->error() != QKeychain::NoError)
        throw errorOf(job);
}

QCoro::Task<void> Keychain::remove(QString account) const
{
    auto *job = new QKeychain::DeletePasswordJob(m_service, QCoreApplication::instance());
    job->setKey(account);
    co_await run(job, m_timeLimit);
    const JobRelease release{job};

    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw errorOf(job);
}

} // namespace vantry
