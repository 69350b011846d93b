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
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028
        || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// Removes whitespace from both ends.
std::string_view trim(std::string_view text);

} // namespace orvia::utf8
