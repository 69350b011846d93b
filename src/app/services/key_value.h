#pragma once

#include "core/errors.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <optional>

namespace orvia {

// A read or write of the secure store or the preferences failed. The text names
// the key and the backend's reason, never the value.
class StorageError : public OrviaError {
public:
    using OrviaError::OrviaError;
};

// Text values under text keys, in some secure place. Operations complete later;
// a failure arrives as StorageError. A read started after a write of the same
// key has been started sees the written value.
class KeyValue {
public:
    KeyValue() = default;
    KeyValue(const KeyValue&) = delete;
    KeyValue& operator=(const KeyValue&) = delete;
    virtual ~KeyValue();

    // The stored text, or none when the key holds nothing.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
};

// Keeps the values in memory (tests, and tools that must not touch the keychain).
class MemoryKeyValue : public KeyValue {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;

    // What is stored right now, for checks on the stored form.
    const QHash<QString, QString>& values() const { return m_values; }
    void setValue(const QString& key, const QString& value) { m_values.insert(key, value); }

private:
    QHash<QString, QString> m_values;
};

} // namespace orvia
