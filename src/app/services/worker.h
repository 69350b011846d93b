#pragma once

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace orvia {

namespace detail {

template <class Result> struct WorkerOutcome {
    std::optional<Result> value;
    std::exception_ptr error;
};

} // namespace detail

// Runs `work` on the global thread pool and resumes the awaiting coroutine on
// its own thread with the result, or raises there what `work` raised. `work`
// owns everything it touches (it is moved to the worker): it must not share
// mutable state with the awaiting thread. The result is moved back whole, so
// a record handed over is complete before the awaiting thread sees it.
template <class Work, class Result = std::invoke_result_t<Work&>> QCoro::Task<Result> onWorker(Work work)
{
    static_assert(!std::is_void_v<Result>, "a worker hands back a value");
    // The outcome travels behind a shared pointer: a future copies its
    // results and keeps its own until the last copy of the future is gone
    // (QCoro's watcher is deleted later), so a result held by value would stay
    // alive, and be freed, in some later turn of the event loop. Behind the
    // pointer it is moved out here, and the future keeps an empty shell.
    using Outcome = std::shared_ptr<detail::WorkerOutcome<Result>>;
    auto promise = std::make_shared<QPromise<Outcome>>();
    QFuture<Outcome> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
        auto outcome = std::make_shared<detail::WorkerOutcome<Result>>();
        try {
            outcome->value.emplace(work());
        } catch (...) {
            outcome->error = std::current_exception();
        }
        promise->addResult(std::move(outcome));
        promise->finish();
    });
    const Outcome outcome = co_await future;
    if (outcome->error)
        std::rethrow_exception(std::exchange(outcome->error, nullptr));
    Result result = std::move(*outcome->value);
    outcome->value.reset();
    co_return result;
}

// Frees `value` on the global thread pool: a large catalogue nobody wants any
// more costs the thread that frees it tens of milliseconds. `value` must not
// share mutable state with the calling thread.
template <class Value> void releaseOnWorker(Value value)
{
    auto held = std::make_shared<Value>(std::move(value));
    QThreadPool::globalInstance()->start([held]() mutable { held.reset(); });
}

} // namespace orvia
