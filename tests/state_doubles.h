#pragma once

// Secure stores in memory that misbehave on purpose, for the application-state
// tests: reads that wait until the test lets them go, and writes that fail.

#include "services/key_value.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QSet>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace state_test {

// Every read waits until releaseAll(); then it answers what is stored by then.
class GatedKeyValue : public orvia::MemoryKeyValue {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        auto gate = std::make_shared<QPromise<void>>();
        gate->start();
        QFuture<void> opened = gate->future();
        m_waiting.push_back({ key, std::move(gate) });
        co_await opened;
        const std::optional<QString> value = co_await MemoryKeyValue::read(std::move(key));
        co_return value;
    }

    // Keys of the reads waiting now, oldest first.
    QStringList waitingKeys() const
    {
        QStringList keys;
        for (const Waiting& waiting : m_waiting)
            keys.append(waiting.key);
        return keys;
    }

    void releaseAll()
    {
        const std::vector<Waiting> waiting = std::exchange(m_waiting, {});
        for (const Waiting& w : waiting)
            w.gate->finish();
    }

private:
    struct Waiting {
        QString key;
        std::shared_ptr<QPromise<void>> gate;
    };
    std::vector<Waiting> m_waiting;
};

// Writes of the named keys fail with StorageError (and store nothing) until
// the key is allowed again.
class FailingKeyValue : public orvia::MemoryKeyValue {
public:
    void failWritesOf(const QString& key) { m_failing.insert(key); }
    void allowWritesOf(const QString& key) { m_failing.remove(key); }
    int failedWrites() const { return m_failedWrites; }

    QCoro::Task<> write(QString key, QString value) override
    {
        if (m_failing.contains(key)) {
            ++m_failedWrites;
            throw orvia::StorageError(QStringLiteral("write of \"%1\" refused by the test").arg(key));
        }
        co_await MemoryKeyValue::write(std::move(key), std::move(value));
    }

private:
    QSet<QString> m_failing;
    int m_failedWrites = 0;
};

} // namespace state_test
