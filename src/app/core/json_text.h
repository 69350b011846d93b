#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QStringView>

namespace orvia {

// Appends JSON text to a buffer, for stored records whose member order is part
// of their form (QJsonObject always sorts its keys).
void appendJsonString(QByteArray& out, QStringView text);
void appendJsonValue(QByteArray& out, const QJsonValue& value);

// One object, written member by member in call order.
class JsonObjectWriter {
public:
    explicit JsonObjectWriter(QByteArray& out)
        : m_out(out)
    {
        m_out.append('{');
    }
    JsonObjectWriter(const JsonObjectWriter&) = delete;
    JsonObjectWriter& operator=(const JsonObjectWriter&) = delete;
    ~JsonObjectWriter() { m_out.append('}'); }

    void text(QLatin1StringView key, QStringView value);
    void integer(QLatin1StringView key, qint64 value);
    void value(QLatin1StringView key, const QJsonValue& value);

private:
    void name(QLatin1StringView key);

    QByteArray& m_out;
    bool m_first = true;
};

} // namespace orvia
