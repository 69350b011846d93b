/*
 * Writes compact JSON straight into a caller's byte buffer. JsonObjectWriter opens the brace when
 * constructed and closes it when destroyed, so the buffer must outlive the writer and holds a
 * complete object only once the writer is gone. Its member functions first call name() for the
 * comma and key, then append the value.
 */
#include "json_text.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace orvia {

void appendJsonString(QByteArray& out, QStringView text)
{
    static constexpr char hex[] = "0123456789abcdef";
    const QByteArray utf8 = text.toUtf8();
    // Room for the text and both quotes; escapes may still make the buffer grow.
    out.reserve(out.size() + utf8.size() + 2);
    out.append('"');
    // Going byte by byte is enough: UTF-8 uses only bytes from 0x80 up for non-ASCII characters,
    // so none is mistaken for a quote, backslash or control character.
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\f':
            out.append("\\f");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default:
            if (byte < 0x20) {
                out.append("\\u00");
                out.append(hex[byte >> 4]);
                out.append(hex[byte & 0xf]);
            } else {
                out.append(c);
            }
        }
    }
    out.append('"');
}

void appendJsonValue(QByteArray& out, const QJsonValue& value)
{
    // Only a string passed directly takes this path; strings inside an array or object are escaped
    // by Qt's writer.
    if (value.isString()) {
        appendJsonString(out, value.toString());
        return;
    }
    // Numbers, literals and nested values: Qt's own writer, unwrapped from a
    // one-element array.
    const QByteArray wrapped = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    // The number 5 is written as "[5]"; leaving out the first and last byte gives "5".
    out.append(wrapped.constData() + 1, wrapped.size() - 2);
}

void JsonObjectWriter::name(QLatin1StringView key)
{
    if (!m_first)
        m_out.append(',');
    m_first = false;
    // Member names are fixed ASCII identifiers: nothing to escape.
    m_out.append('"').append(key.data(), key.size()).append("\":");
}

void JsonObjectWriter::text(QLatin1StringView key, QStringView value)
{
    name(key);
    appendJsonString(m_out, value);
}

void JsonObjectWriter::integer(QLatin1StringView key, qint64 value)
{
    name(key);
    m_out.append(QByteArray::number(value));
}

void JsonObjectWriter::value(QLatin1StringView key, const QJsonValue& value)
{
    name(key);
    appendJsonValue(m_out, value);
}

} // namespace orvia
