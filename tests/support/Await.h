#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace vantry::test {

namespace detail {

template<typename T>
struct Completion
{
    QEventLoop *loop = nullptr;
    bool done = false;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr error;
};

// The state is shared, so a task that outlives a timed-out wait still writes somewhere valid.
template<typename T>
QCoro::Task<void> complete(QCoro::Task<T> task, std::shared_ptr<Completion<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            state->value = true;
        } else {
            state->value = co_await std::move(task);
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    if (state->loop)
        state->loop->quit();
}

} // namespace detail

/// Runs a task to its end in a nested event loop and returns its result or rethrows its exception.
/// (QCoro::waitFor swallows exceptions and then never returns.) Gives up after `timeoutMs` with a std::runtime_error.
template<typename T>
T await(QCoro::Task<T> task, int timeoutMs = 20000)
{
    QEventLoop loop;
    auto state = std::make_shared<detail::Completion<T>>();
    state->loop = &loop;
    auto runner = detail::complete<T>(std::move(task), state);
    if (!state->done) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    state->loop = nullptr;
    if (!state->done)
        throw std::runtime_error("task did not finish in time");
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->value);
}

} // namespace vantry::test
