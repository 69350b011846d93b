#pragma once

// Helpers shared by the storage tests: drive a coroutine to its end from a
// test slot, with a limit so that a stuck backend fails the run instead of
// hanging it.

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <optional>
#include <type_traits>
#include <variant>

namespace storage_test {

template <class T> using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

template <class T> struct Outcome {
    std::optional<Value<T>> value;
    std::exception_ptr error;
    bool done = false;
};

template <class T> QCoro::Task<> drive(QCoro::Task<T> task, Outcome<T>* outcome, QEventLoop* loop)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            outcome->value.emplace();
        } else {
            outcome->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
    loop->quit();
}

// Runs the task to its end and gives its result, or throws its error.
template <class T> T await(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(15))
{
    QEventLoop loop;
    Outcome<T> outcome;
    auto driver = drive(std::move(task), &outcome, &loop);
    if (!outcome.done) {
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!outcome.done)
        qFatal("an asynchronous operation did not complete within %lld ms", qlonglong(limit.count()));
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome.value);
}

// The text of the error of type E that f throws; none when it throws nothing.
template <class E, class F> std::optional<QString> errorText(F&& f)
{
    try {
        f();
    } catch (const E& error) {
        return error.text();
    }
    return std::nullopt;
}

} // namespace storage_test
