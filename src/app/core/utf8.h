#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Small UTF-8 helpers shared by the name functions and the parsers.
namespace orvia::utf8 {

inline constexpr char32_t Replacement = 0xFFFD;

// Decodes the code point at `pos` and advances `pos` past it. Invalid or
// truncated sequences, overlong forms and surrogates decode as U+FFFD and
// advance by one byte.
char32_t decode(std::string_view text, std::size_t& pos);
// Decodes the code point that ends at `end` (exclusive) and moves `end` to its start.
char32_t decodeBackward(std::string_view text, std::size_t& end);
void append(std::string& out, char32_t cp);

// Unicode White_Space plus U+FEFF.
constexpr bool isWhitespace(char32_t c)
{
    if (c < 0x80)
        return c == ' ' || (c >= 0x09 && c <= 0x0D);
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029
        || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

namespace detail {
std::string_view trimEnds(std::string_view text);
}

// Removes whitespace from both ends.
inline std::string_view trim(std::string_view text)
{
    // Most texts start and end with a character that is not whitespace.
    if (!text.empty()) {
        const auto first = static_cast<unsigned char>(text.front());
        const auto last = static_cast<unsigned char>(text.back());
        if (first < 0x80 && last < 0x80 && !isWhitespace(first) && !isWhitespace(last))
            return text;
    }
    return detail::trimEnds(text);
}

} // namespace orvia::utf8
