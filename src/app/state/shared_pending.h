#pragma once

#include <QObject>

#include <QCoroSignal>
#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace orvia {

// Announces that a SharedPending has its outcome.
class PendingSignal : public QObject {
    Q_OBJECT

Q_SIGNALS:
    void settled();
};

// One result that several callers wait for: a QCoro task can be awaited only
// once, so the task runs under a driver of its own and each caller awaits
// wait(), which gives a copy of the value or raises the task's error.
// GUI thread only.
template <class Value> class SharedPending {
public:
    // Called once with the outcome, right before the waiters resume; the
    // error is null on success.
    using Settled = std::function<void(const std::exception_ptr& error)>;

    static std::shared_ptr<SharedPending> start(QCoro::Task<Value> task, Settled settled = {})
    {
        auto pending = std::shared_ptr<SharedPending>(new SharedPending);
        (void)drive(pending, std::move(task), std::move(settled));
        return pending;
    }

    bool isSettled() const { return m_settled; }

    static QCoro::Task<Value> wait(std::shared_ptr<SharedPending> pending)
    {
        if (!pending->m_settled) {
            auto settled = qCoro(&pending->m_signal, &PendingSignal::settled);
            co_await std::move(settled);
        }
        if (pending->m_error)
            std::rethrow_exception(pending->m_error);
        // A copy first: GCC 12 moves whatever co_return names, and the next
        // waiter would find the value emptied.
        Value copy = *pending->m_value;
        co_return copy;
    }

private:
    SharedPending() = default;

    // Catches everything: nobody awaits the driver.
    static QCoro::Task<> drive(
        std::shared_ptr<SharedPending> pending, QCoro::Task<Value> task, Settled settled)
    {
        try {
            Value value = co_await std::move(task);
            pending->m_value.emplace(std::move(value));
        } catch (...) {
            pending->m_error = std::current_exception();
        }
        pending->m_settled = true;
        if (settled)
            settled(pending->m_error);
        Q_EMIT pending->m_signal.settled();
    }

    PendingSignal m_signal;
    std::optional<Value> m_value;
    std::exception_ptr m_error;
    bool m_settled = false;
};

} // namespace orvia
