/*
 * Helpers for tests that drive asynchronous client calls. describe renders a PloiAPIError as its
 * kind name plus whichever payload it carries, and toString hands that to QTest so failing
 * comparisons print it. Run starts a task on construction and records its value, PloiAPIError or
 * other exception in a shared State. wait spins a local event loop that either the task's end or a
 * single-shot timer quits. outcome condenses a Run into a byte string that compares directly with
 * describe of an expected error.
 */
#pragma once

#include "kit/ploi/PloiAPIError.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <functional>

#include <memory>
#include <optional>
#include <type_traits>

namespace vantry {

inline QByteArray describe(const PloiAPIError &error)
{
    // The array is indexed by kind(), so this order must follow the order of the error kinds.
    static const char *const names[] = { "unauthorized", "forbidden", "rejected", "rateLimited", "maintenance",
        "server", "transport", "invalidResponse" };
    QByteArray text = names[error.kind()];
    if (error.text())
        text += " text=\"" + error.text()->toUtf8() + '"';
    if (error.retryAfter())
        text += " retryAfter=" + QByteArray::number(*error.retryAfter());
    // Only server errors print their status code.
    if (error.kind() == PloiAPIError::server)
        text += " status=" + QByteArray::number(error.statusCode());
    return text;
}

inline char *toString(const PloiAPIError &error)
{
    // QTest frees the returned string with delete[], which is why qstrdup's heap copy is returned.
    return qstrdup(describe(error).constData());
}

/// Runs a task to its end, or until a bounded wait gives up: never an unbounded nested loop.
template<typename T> class Run
{
public:
    explicit Run(QCoro::Task<T> task)
        : m_state(std::make_shared<State>())
    {
        // capture holds its own copy of the shared state, so the coroutine can still write to it
        // if this Run is destroyed first.
        capture(std::move(task), m_state);
    }

    /// Spins an event loop until the task ends, at most timeoutMs.
    [[nodiscard]] bool wait(int timeoutMs = 10000) const
    {
        // The task may already have finished during construction, in which case no loop is needed.
        if (m_state->done)
            return true;
        QEventLoop loop;
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        // This captures a stack loop. It is cleared right after exec so a later completion never
        // calls into a destroyed loop.
        m_state->quit = [&loop] { loop.quit(); };
        loop.exec();
        m_state->quit = nullptr;
        // A false result means the timer fired before the task ended.
        return m_state->done;
    }
    bool done() const { return m_state->done; }
    const std::optional<PloiAPIError> &error() const { return m_state->error; }
    template<typename U = T>
    requires(!std::is_void_v<U>) const U &value() const { return *m_state->value; }
    bool succeeded() const { return m_state->done && !m_state->error && !m_state->otherFailure; }

private:
    struct Empty
    {
    };
    struct State
    {
        bool done = false;
        bool otherFailure = false;
        // A void task stores Empty, so a filled value still marks success.
        std::optional<std::conditional_t<std::is_void_v<T>, Empty, T>> value;
        std::optional<PloiAPIError> error;
        std::function<void()> quit;
    };

    static QCoro::Task<void> capture(QCoro::Task<T> task, std::shared_ptr<State> state)
    {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                state->value.emplace();
            } else {
                state->value = co_await std::move(task);
            }
        } catch (const PloiAPIError &error) {
            state->error = error;
        } catch (...) {
            state->otherFailure = true;
        }
        // done is set before quitting, so wait reads true once exec returns.
        state->done = true;
        if (state->quit)
            state->quit();
    }

    std::shared_ptr<State> m_state;
};

/// "ok", the error's case and payload, or why there is neither: for QCOMPARE with describe(expected).
template<typename T> QByteArray outcome(const Run<T> &run)
{
    if (!run.done())
        return "still running";
    if (run.error())
        return describe(*run.error());
    return run.succeeded() ? QByteArray("ok") : QByteArray("failed with another exception");
}

} // namespace vantry
