#pragma once

#include <QtGlobal>

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace orvia {

// A decimal integer with an optional sign, nothing else around it; none when
// the text is empty, holds another character or does not fit in 64 bits.
// Hot in the catalogue readers, hence inline.
inline std::optional<qint64> parseDecimalInteger(std::string_view s)
{
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty())
        return std::nullopt;
    const std::uint64_t limit = std::uint64_t(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    std::uint64_t value = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const auto digit = unsigned(c - '0');
        if (value > (limit - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    if (negative)
        return value == limit ? std::numeric_limits<qint64>::min() : -qint64(value);
    return qint64(value);
}

} // namespace orvia
