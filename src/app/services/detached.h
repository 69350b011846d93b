#pragma once

#include "core/errors.h"

#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace orvia {

using LoggingCategory = const QLoggingCategory& (*)();

namespace detail {

template <class Value, class Done>
QCoro::Task<> runDetached(
    QPointer<QObject> context, QCoro::Task<Value> task, LoggingCategory category, QString what, Done done)
{
    try {
        if constexpr (std::is_void_v<Value>) {
            co_await std::move(task);
            if (context)
                done();
        } else {
            Value value = co_await std::move(task);
            if (context)
                done(std::move(value));
        }
    } catch (...) {
        qCWarning(category).noquote()
            << what + QStringLiteral(" failed: ") + errorText(std::current_exception());
    }
}

struct NoFollowUp {
    template <class... Args> void operator()(Args&&...) const { }
};

} // namespace detail

// Lets a task that nobody awaits run to its end. An exception it raises is
// logged on `category` as "<what> failed: <text>" and goes no further (it
// must never reach the event loop). `done`, when given, runs with the task's
// result only if `context` still exists by then; the task itself checks its
// own objects after every wait. GUI thread.
template <class Value, class Done = detail::NoFollowUp>
void startDetached(
    QObject* context, QCoro::Task<Value> task, LoggingCategory category, QString what, Done done = {})
{
    (void)detail::runDetached<Value, Done>(
        QPointer<QObject>(context), std::move(task), category, std::move(what), std::move(done));
}

} // namespace orvia
