/*
 * Stands in for the Ploi service when a token matches no demo account: each operation ignores its
 * arguments and returns a task that fails with the unauthorized API error.
 */
#include "kit/ploi/UnknownTokenService.h"

#include "kit/ploi/PloiAPIError.h"

#include <type_traits>

namespace vantry {

namespace {

// A coroutine, so the failure arrives when the caller awaits, as a request's would.
template<typename T> QCoro::Task<T> unauthorized()
{
    throw PloiAPIError::makeUnauthorized();
    // Never reached; the co_return makes this a coroutine, so the thrown error is kept in the task
    // and rethrown where the caller awaits it.
    if constexpr (std::is_void_v<T>)
        co_return;
    else
        co_return T {};
}

} // namespace

QCoro::Task<QList<Server>> UnknownTokenService::servers(std::stop_token)
{
    // Each override only hands back that task, so the error surfaces at the caller's co_await.
    return unauthorized<QList<Server>>();
}

QCoro::Task<QList<Site>> UnknownTokenService::sites(qint64, std::stop_token)
{
    return unauthorized<QList<Site>>();
}

QCoro::Task<DeployStart> UnknownTokenService::deploy(qint64, qint64)
{
    return unauthorized<DeployStart>();
}

QCoro::Task<QString> UnknownTokenService::rebootServer(qint64)
{
    return unauthorized<QString>();
}

QCoro::Task<void> UnknownTokenService::restartService(ServerService, qint64)
{
    return unauthorized<void>();
}

QCoro::Task<QList<Deployment>> UnknownTokenService::deployments(qint64, qint64, qint64)
{
    return unauthorized<QList<Deployment>>();
}

QCoro::Task<Deployment> UnknownTokenService::deployment(qint64, qint64, QString)
{
    return unauthorized<Deployment>();
}

QCoro::Task<QString> UnknownTokenService::deployLog(qint64, qint64, QString)
{
    return unauthorized<QString>();
}

} // namespace vantry
