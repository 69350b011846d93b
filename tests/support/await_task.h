#pragma once

// Drives a QCoro::Task from an ordinary test slot, with a limit, so a stuck
// operation fails the test instead of hanging the run.
//
//     const QJsonObject status = awaitTask(api.status());
//     const std::exception_ptr error = runTask(api.playlists()).error;

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <variant>

namespace orvia::testing {

template <class T> using TaskValue = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

template <class T> struct TaskOutcome {
    bool finished = false;
    std::optional<TaskValue<T>> value; // set when it finished without an error
    std::exception_ptr error; // set when it finished with one
};

// The task did not finish within the limit.
class TaskTimeout : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {

template <class T> struct TaskState {
    TaskOutcome<T> outcome;
    QEventLoop* loop = nullptr;
};

// Shared state, so a task that outlives its limit finishes into it harmlessly.
template <class T> QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<TaskState<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            state->outcome.value.emplace();
        } else {
            state->outcome.value.emplace(co_await std::move(task));
        }
    } catch (...) {
        state->outcome.error = std::current_exception();
    }
    state->outcome.finished = true;
    if (state->loop)
        state->loop->quit();
}

} // namespace detail

// Runs the event loop until the task finishes or the limit passes. A task
// left unfinished keeps running detached.
template <class T>
TaskOutcome<T> runTask(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    auto state = std::make_shared<detail::TaskState<T>>();
    QEventLoop loop;
    state->loop = &loop;
    [[maybe_unused]] auto driver = detail::drive(std::move(task), state);
    if (!state->outcome.finished) {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        guard.start(limit);
        loop.exec();
    }
    state->loop = nullptr;
    return state->outcome;
}

// The task's value; rethrows its error; throws TaskTimeout past the limit.
template <class T>
T awaitTask(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    TaskOutcome<T> outcome = runTask(std::move(task), limit);
    if (!outcome.finished)
        throw TaskTimeout("the task did not finish within the limit");
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome.value);
}

} // namespace orvia::testing
