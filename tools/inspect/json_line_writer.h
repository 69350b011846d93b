#pragma once

#include "core/models.h"
#include "core/text.h"

#include <QString>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace orvia::inspect {

// Writes one flat JSON object per line into a large buffer that goes to the
// stream in big writes. Texts are written as valid UTF-8 whatever they hold:
// invalid byte sequences and lone surrogates become U+FFFD.
class JsonLineWriter {
public:
    explicit JsonLineWriter(std::FILE* out)
        : m_out(out)
    {
        m_buffer.reserve(FlushAt + 4096);
    }
    JsonLineWriter(const JsonLineWriter&) = delete;
    JsonLineWriter& operator=(const JsonLineWriter&) = delete;
    ~JsonLineWriter() { flush(); }

    void beginObject();
    void endObject(); // closes the object and ends the line

    // Keys are plain ASCII names and are written as they are.
    void text(std::string_view key, std::string_view utf8);
    void text(std::string_view key, Text value); // null when absent
    void text(std::string_view key, QStringView value);
    void text(std::string_view key, const std::optional<QString>& value);
    void integer(std::string_view key, qint64 value);
    void integer(std::string_view key, std::optional<qint64> value); // null when absent
    void boolean(std::string_view key, bool value);
    void decimal(std::string_view key, double value, int decimals);
    // The shortest decimal form that reads back as the same float (7.3, not
    // 7.300000190734863 for a value kept as float); null when absent.
    void shortDecimal(std::string_view key, std::optional<float> value);
    void id(std::string_view key, ItemKey value);
    void null(std::string_view key);

    // Writes what is buffered; false once any write has failed.
    bool flush();

private:
    static constexpr std::size_t FlushAt = 1 << 20;
    void key(std::string_view name);
    void quoted(std::string_view utf8);
    void quoted(QStringView utf16);
    void escapedAscii(char c);

    std::FILE* m_out;
    std::string m_buffer;
    bool m_first = true;
    bool m_failed = false;
};

} // namespace orvia::inspect
