/*
 * In-memory reads and writes finish without suspending, so a value is already stored when write()
 * returns its task.
 */
#include "key_value.h"

namespace orvia {

KeyValue::~KeyValue() = default;

QCoro::Task<std::optional<QString>> MemoryKeyValue::read(QString key)
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<> MemoryKeyValue::write(QString key, QString value)
{
    m_values.insert(key, value);
    co_return;
}

} // namespace orvia
