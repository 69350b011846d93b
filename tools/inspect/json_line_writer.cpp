/*
 * Builds JSON text in a string buffer and hands it to a C stream in large pieces. Callers bracket
 * each line with beginObject() and endObject(); the value functions in between all go through
 * key(), which places the commas with the help of m_first, so objects cannot be nested. Both
 * quoted() overloads produce escaped UTF-8 strings and share escapedAscii(). endObject() flushes
 * once enough has gathered, and flush() remembers a failure in m_failed, so the result of the last
 * flush stands for the whole output.
 */
#include "json_line_writer.h"

#include "core/utf8.h"

#include <charconv>
#include <cmath>

namespace orvia::inspect {

namespace {

// The ASCII characters a JSON string may hold unescaped. DEL (0x7F) is among them, as JSON
// requires escapes only below 0x20 and for the quote and the backslash.
bool plainAscii(unsigned char c)
{
    return c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
}

} // namespace

void JsonLineWriter::beginObject()
{
    m_buffer.push_back('{');
    m_first = true;
}

void JsonLineWriter::endObject()
{
    m_buffer.append("}\n");
    // Checked only at the end of a line, so automatic flushes write whole lines. FlushAt is
    // 1,048,576 bytes, and the 4096 reserved beyond it give the line that crosses the mark room
    // without reallocating.
    if (m_buffer.size() >= FlushAt)
        flush();
}

void JsonLineWriter::key(std::string_view name)
{
    // The comma goes before every key but the first, so no key needs to know whether another
    // follows: {"a":1,"b":2}.
    if (!m_first)
        m_buffer.push_back(',');
    m_first = false;
    m_buffer.push_back('"');
    m_buffer.append(name);
    m_buffer.append("\":");
}

void JsonLineWriter::text(std::string_view name, std::string_view utf8)
{
    key(name);
    quoted(utf8);
}

void JsonLineWriter::text(std::string_view name, Text value)
{
    // A text that is present but empty is written as "", which keeps it apart from an absent one.
    if (value.present())
        text(name, value.view());
    else
        null(name);
}

void JsonLineWriter::text(std::string_view name, QStringView value)
{
    key(name);
    quoted(value);
}

void JsonLineWriter::text(std::string_view name, const std::optional<QString>& value)
{
    if (value)
        text(name, QStringView(*value));
    else
        null(name);
}

void JsonLineWriter::integer(std::string_view name, qint64 value)
{
    key(name);
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run
    // out of room. to_chars adds no terminator, hence the end pointer.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    m_buffer.append(digits, end);
}

void JsonLineWriter::integer(std::string_view name, std::optional<qint64> value)
{
    if (value)
        integer(name, *value);
    else
        null(name);
}

void JsonLineWriter::boolean(std::string_view name, bool value)
{
    key(name);
    m_buffer.append(value ? "true" : "false");
}

void JsonLineWriter::decimal(std::string_view name, double value, int decimals)
{
    if (!std::isfinite(value)) {
        null(name); // JSON has no NaN or infinity
        return;
    }
    key(name);
    // The number must fit in 64 characters, with its sign, point and decimals.
    char digits[64];
    const auto end
        = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals).ptr;
    m_buffer.append(digits, end);
}

void JsonLineWriter::shortDecimal(std::string_view name, std::optional<float> value)
{
    if (!value || !std::isfinite(*value)) {
        null(name);
        return;
    }
    key(name);
    char digits[64];
    // The shortest form depends on the argument still being a float; as a double it would get the
    // longer digits. Large values may come out as 1e+10, which is valid JSON too.
    const auto end = std::to_chars(digits, digits + sizeof digits, *value).ptr;
    m_buffer.append(digits, end);
}

// Joins kind and number into one string: kind 'x' with number 42 gives "x42". The kind is not
// escaped, so it must be a plain ASCII character.
void JsonLineWriter::id(std::string_view name, ItemKey value)
{
    key(name);
    m_buffer.push_back('"');
    m_buffer.push_back(value.kind);
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value.number).ptr;
    m_buffer.append(digits, end);
    m_buffer.push_back('"');
}

void JsonLineWriter::null(std::string_view name)
{
    key(name);
    m_buffer.append("null");
}

void JsonLineWriter::escapedAscii(char c)
{
    switch (c) {
    case '"':
        m_buffer.append("\\\"");
        return;
    case '\\':
        m_buffer.append("\\\\");
        return;
    case '\n':
        m_buffer.append("\\n");
        return;
    case '\r':
        m_buffer.append("\\r");
        return;
    case '\t':
        m_buffer.append("\\t");
        return;
    case '\b':
        m_buffer.append("\\b");
        return;
    case '\f':
        m_buffer.append("\\f");
        return;
    default: {
        static constexpr char hex[] = "0123456789abcdef";
        const auto byte = static_cast<unsigned char>(c);
        const char escape[] = { '\\', 'u', '0', '0', hex[byte >> 4], hex[byte & 0xF] };
        m_buffer.append(escape, sizeof escape);
    }
    }
}

void JsonLineWriter::quoted(std::string_view utf8)
{
    m_buffer.push_back('"');
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        // Copies the longest stretch that needs no escaping in one append; the stretch is empty
        // when the character at pos needs treatment itself.
        std::size_t run = pos;
        while (run < utf8.size() && plainAscii(static_cast<unsigned char>(utf8[run])))
            ++run;
        m_buffer.append(utf8.data() + pos, run - pos);
        pos = run;
        if (pos >= utf8.size())
            break;
        // pos now stands on a character to escape or on a byte of 0x80 or above. In the second
        // case decode() moves pos forward, as nothing else in that branch does.
        const auto byte = static_cast<unsigned char>(utf8[pos]);
        if (byte < 0x80) {
            escapedAscii(utf8[pos]);
            ++pos;
        } else {
            // Re-encoding what the decoder read keeps valid sequences as they
            // are and turns everything else into U+FFFD.
            utf8::append(m_buffer, utf8::decode(utf8, pos));
        }
    }
    m_buffer.push_back('"');
}

void JsonLineWriter::quoted(QStringView utf16)
{
    m_buffer.push_back('"');
    for (qsizetype i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i].unicode();
        if (unit < 0x80) {
            if (plainAscii(static_cast<unsigned char>(unit)))
                m_buffer.push_back(char(unit));
            else
                escapedAscii(char(unit));
            continue;
        }
        char32_t cp = unit;
        // A valid pair becomes one code point, D83D DE00 giving U+1F600, and the extra increment
        // skips its second half. A high surrogate at the end, or before anything but a low one, is
        // replaced alone, and the unit after it is still handled on its own.
        if (QChar::isHighSurrogate(unit) && i + 1 < utf16.size()
            && QChar::isLowSurrogate(utf16[i + 1].unicode())) {
            cp = QChar::surrogateToUcs4(unit, utf16[i + 1].unicode());
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            cp = utf8::Replacement;
        }
        utf8::append(m_buffer, cp);
    }
    m_buffer.push_back('"');
}

bool JsonLineWriter::flush()
{
    if (!m_buffer.empty() && !m_failed) {
        if (std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_out) != m_buffer.size())
            m_failed = true;
    }
    // Emptied after a failure as well, so the buffer does not keep growing while the caller goes
    // on writing lines.
    m_buffer.clear();
    // stdio may hold data back after fwrite has succeeded, so an error such as a full disk can
    // first show up here.
    if (!m_failed && std::fflush(m_out) != 0)
        m_failed = true;
    return !m_failed;
}

} // namespace orvia::inspect
