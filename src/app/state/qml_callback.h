#pragma once

#include "core/errors.h"

#include <QCoroTask>
#include <QJSEngine>
#include <QJSValue>
#include <QPointer>
#include <QString>

#include <exception>
#include <utility>

namespace orvia {

// Runs an asynchronous operation for QML and reports its end to a script
// function: done(error) where error is "" on success and the user-facing text
// otherwise, or done(error, value) for operations with a result. The callback
// is dropped when the object that started the operation went away meanwhile.
// A callback that is not a function is allowed: the operation still runs.
template <typename Value>
QCoro::Task<> deliverToQml(QPointer<QObject> owner, QCoro::Task<Value> task, QJSValue done, QString fallback)
{
    QString error;
    QJSValue value;
    try {
        if constexpr (std::is_void_v<Value>) {
            co_await std::move(task);
        } else {
            Value result = co_await std::move(task);
            if (owner && done.isCallable()) {
                if (QJSEngine* engine = qjsEngine(owner.data()))
                    value = engine->toScriptValue(std::move(result));
            }
        }
    } catch (const std::exception& failure) {
        error = friendlyError(failure, fallback);
    } catch (...) {
        error = friendlyError(std::current_exception(), fallback);
    }
    if (!owner || !done.isCallable())
        co_return;
    if constexpr (std::is_void_v<Value>)
        done.call({ QJSValue(error) });
    else
        done.call({ QJSValue(error), value });
}

// Starts deliverToQml and lets it run on by itself; nothing it raises reaches
// the event loop.
template <typename Value>
void startForQml(QObject* owner, QCoro::Task<Value> task, QJSValue done, QString fallback)
{
    (void)deliverToQml<Value>(
        QPointer<QObject>(owner), std::move(task), std::move(done), std::move(fallback));
}

} // namespace orvia
