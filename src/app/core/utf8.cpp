/*
 * Decodes UTF-8 one code point at a time in either direction, encodes code points, and trims
 * whitespace from both ends of a view. Malformed input yields Replacement and moves the position
 * by a single byte, so loops over it always progress. decodeBackward relies on decode for the
 * validity rules, and trimEnds uses both. The decoders read a byte at once: `pos` must lie before
 * the end of the text, and `end` must be above 0.
 */
#include "utf8.h"

namespace orvia::utf8 {

namespace {

constexpr bool isContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

} // namespace

char32_t decode(std::string_view text, std::size_t& pos)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t left = text.size() - pos;
    const unsigned char b0 = s[pos];
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    // Lead byte: length and the allowed range of the second byte, which rules
    // out overlong forms (E0, F0), surrogates (ED) and values above U+10FFFF (F4).
    std::size_t length = 0;
    char32_t cp = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 could only begin overlong forms of ASCII, so they fall to the last branch along
    // with stray continuation bytes and F5 to FF.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        cp = b0 & 0x0F;
        if (b0 == 0xE0)
            low = 0xA0;
        else if (b0 == 0xED)
            high = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        cp = b0 & 0x07;
        if (b0 == 0xF0)
            low = 0x90;
        else if (b0 == 0xF4)
            high = 0x8F;
    } else {
        ++pos;
        return Replacement;
    }
    // The length test comes first because it keeps this line and the loop below from reading past
    // the end. Skipping one byte lets decoding pick up again early: E2 82 41 gives two
    // replacements and then "A".
    if (left < length || s[pos + 1] < low || s[pos + 1] > high) {
        ++pos;
        return Replacement;
    }
    // For E2 82 AC, cp goes from 0x2 to 0x82 here and to 0x20AC in the loop.
    cp = (cp << 6) | (s[pos + 1] & 0x3F);
    for (std::size_t i = 2; i < length; ++i) {
        const unsigned char b = s[pos + i];
        if (!isContinuation(b)) {
            ++pos;
            return Replacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    pos += length;
    return cp;
}

char32_t decodeBackward(std::string_view text, std::size_t& end)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char last = s[end - 1];
    if (last < 0x80) {
        --end;
        return last;
    }
    if (isContinuation(last)) {
        // The nearest non-continuation byte within three bytes is the only lead
        // byte a valid sequence ending here can have; the forward decoder always
        // stops on it, so reading it forward keeps both directions in step.
        const std::size_t stop = end >= 4 ? end - 4 : 0;
        // The comparison uses k before the decrement, so the body sees end - 2 down to stop.
        for (std::size_t k = end - 1; k-- > stop;) {
            if (isContinuation(s[k]))
                continue;
            std::size_t pos = k;
            const char32_t cp = decode(text, pos);
            // The lead must account for exactly the bytes up to `end`. In 41 80 the 41 decodes to
            // one byte only, so the 80 is replaced on its own.
            if (pos == end) {
                end = k;
                return cp;
            }
            break;
        }
    }
    --end;
    return Replacement;
}

void append(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        const char bytes[2] = { char(0xC0 | (cp >> 6)), char(0x80 | (cp & 0x3F)) };
        out.append(bytes, 2);
    } else if (cp < 0x10000) {
        // Surrogates have no UTF-8 form; the replacement also takes three bytes, so this branch
        // still fits it.
        if (cp >= 0xD800 && cp <= 0xDFFF)
            cp = Replacement;
        const char bytes[3]
            = { char(0xE0 | (cp >> 12)), char(0x80 | ((cp >> 6) & 0x3F)), char(0x80 | (cp & 0x3F)) };
        out.append(bytes, 3);
    } else if (cp <= 0x10FFFF) {
        const char bytes[4] = { char(0xF0 | (cp >> 18)), char(0x80 | ((cp >> 12) & 0x3F)),
            char(0x80 | ((cp >> 6) & 0x3F)), char(0x80 | (cp & 0x3F)) };
        out.append(bytes, 4);
    } else {
        append(out, Replacement);
    }
}

std::string_view detail::trimEnds(std::string_view text)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t begin = 0;
    while (begin < text.size()) {
        if (s[begin] < 0x80) {
            if (!isWhitespace(s[begin]))
                break;
            ++begin;
            continue;
        }
        std::size_t next = begin;
        if (!isWhitespace(decode(text, next)))
            break;
        begin = next;
    }
    std::size_t end = text.size();
    // For a text of whitespace alone `begin` is already at the end, and the result is an empty
    // view.
    while (end > begin) {
        if (s[end - 1] < 0x80) {
            if (!isWhitespace(s[end - 1]))
                break;
            --end;
            continue;
        }
        // Decoding moves a copy, so the character that stops the trimming stays in the result.
        std::size_t prev = end;
        if (!isWhitespace(decodeBackward(text, prev)))
            break;
        end = prev;
    }
    return text.substr(begin, end - begin);
}

} // namespace orvia::utf8
