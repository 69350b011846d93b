#include "naming.h"

#include "utf8.h"

#include <QChar>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>

// Hand-written matchers for the name patterns. Each matcher below
// states the pattern it stands for and why the shortcut it takes gives the
// same answer as a backtracking ECMAScript engine; tests/reference/ holds the
// patterns themselves (on QRegularExpression), and tests/test_naming.cpp and
// fuzz/fuzz_names.cpp compare the two.
//
// Pattern semantics honoured throughout (non-Unicode ECMAScript): "\s" is
// utf8::isWhitespace, "\w" is [A-Za-z0-9_], "\d" is [0-9], "\b" is the ASCII
// word boundary, case-insensitive matching folds ASCII letters only, "." stops
// at line terminators and "$" matches at the very end only.

namespace orvia {

namespace {

using std::size_t;
using std::string_view;
constexpr size_t npos = string_view::npos;

// ---- Characters ----------------------------------------------------------

constexpr bool isAsciiUpper(char32_t c)
{
    return c >= 'A' && c <= 'Z';
}
constexpr bool isAsciiLower(char32_t c)
{
    return c >= 'a' && c <= 'z';
}
constexpr bool isAsciiAlpha(char32_t c)
{
    return isAsciiUpper(c) || isAsciiLower(c);
}
constexpr bool isAsciiDigit(char32_t c)
{
    return c >= '0' && c <= '9';
}
constexpr bool isWordChar(char32_t c)
{
    return isAsciiAlpha(c) || isAsciiDigit(c) || c == '_';
}
constexpr char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}
constexpr char asciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - ('a' - 'A')) : c;
}
constexpr bool isLineTerminator(char32_t c)
{
    return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029;
}

constexpr char32_t CapitalDottedI = 0x130; // İ
constexpr char32_t SmallDotlessI = 0x131; // ı
constexpr char32_t CapitalSigma = 0x3A3;
constexpr char32_t SmallSigma = 0x3C3;
constexpr char32_t SmallFinalSigma = 0x3C2;

inline unsigned char byteAt(string_view s, size_t i)
{
    return static_cast<unsigned char>(s[i]);
}

// Scratch bytes of at least `size`; the buffer only ever grows, so that
// reusing it costs no clearing or copying (its contents are not kept).
inline char* room(std::string& buffer, size_t size)
{
    if (buffer.size() < size)
        buffer.resize(size);
    return buffer.data();
}

// Reads the character at `i` and moves past it.
inline char32_t next(string_view s, size_t& i)
{
    const unsigned char b = byteAt(s, i);
    if (b < 0x80) {
        ++i;
        return b;
    }
    // A lead byte C2..DF with a continuation byte is always a valid two-byte
    // sequence (Latin, Greek and Cyrillic letters): what utf8::decode returns.
    if (b >= 0xC2 && b <= 0xDF && i + 1 < s.size() && (byteAt(s, i + 1) & 0xC0) == 0x80) {
        const char32_t c = (char32_t(b & 0x1F) << 6) | char32_t(byteAt(s, i + 1) & 0x3F);
        i += 2;
        return c;
    }
    return utf8::decode(s, i);
}

// Reads the character that ends at `i` and moves to its start.
inline char32_t previous(string_view s, size_t& i)
{
    const unsigned char b = byteAt(s, i - 1);
    if (b < 0x80) {
        --i;
        return b;
    }
    return utf8::decodeBackward(s, i);
}

constexpr bool isAsciiWhitespace(unsigned char b)
{
    return b == ' ' || (b >= 0x09 && b <= 0x0D);
}

// Lead bytes of the non-ASCII whitespace characters: C2 (U+0085, U+00A0),
// E1 (U+1680), E2 (U+2000..U+205F), E3 (U+3000), EF (U+FEFF).
constexpr bool mayStartWhitespace(unsigned char b)
{
    return b == 0xC2 || b == 0xE1 || b == 0xE2 || b == 0xE3 || b == 0xEF;
}

// Length in bytes of the whitespace character at `i`, 0 when there is none.
inline size_t whitespaceAt(string_view s, size_t i)
{
    const unsigned char b = byteAt(s, i);
    if (b < 0x80)
        return isAsciiWhitespace(b) ? 1 : 0;
    if (!mayStartWhitespace(b))
        return 0;
    size_t j = i;
    return utf8::isWhitespace(utf8::decode(s, j)) ? j - i : 0;
}

// Classes of single bytes, for the loops that look at every byte.
enum : std::uint8_t {
    AsciiSpace = 1, // ' ', '\t', '\n', '\v', '\f', '\r'
    WhitespaceLead = 2, // may start a non-ASCII whitespace character
    QualityChar = 4, // a character of a quality tag or a bracket of the quality pattern
    Upper = 8, // A-Z
    Lower = 16, // a-z
    Digit = 32, // 0-9
    Bracket = 64, // ( ) [ ]
};

constexpr std::array<std::uint8_t, 256> makeByteClasses()
{
    std::array<std::uint8_t, 256> classes {};
    for (unsigned b = 0; b < 256; ++b) {
        std::uint8_t c = 0;
        if (isAsciiWhitespace(static_cast<unsigned char>(b)))
            c |= AsciiSpace;
        if (mayStartWhitespace(static_cast<unsigned char>(b)))
            c |= WhitespaceLead;
        if (isAsciiUpper(b))
            c |= Upper;
        if (isAsciiLower(b))
            c |= Lower;
        if (isAsciiDigit(b))
            c |= Digit;
        if (b == '(' || b == ')' || b == '[' || b == ']')
            c |= Bracket;
        classes[b] = c;
    }
    for (const char c : string_view("UHDKFSEVCPRAWYBuhdkfsevcprawyb0124567815.+()[]"))
        classes[static_cast<unsigned char>(c)] |= QualityChar;
    return classes;
}
constexpr std::array<std::uint8_t, 256> ByteClasses = makeByteClasses();

inline std::uint8_t classOf(unsigned char b)
{
    return ByteClasses[b];
}

inline size_t skipWhitespace(string_view s, size_t i)
{
    while (i < s.size()) {
        const unsigned char b = byteAt(s, i);
        if (!(classOf(b) & (AsciiSpace | WhitespaceLead)))
            break;
        const size_t width = b < 0x80 ? 1 : whitespaceAt(s, i);
        if (width == 0)
            break;
        i += width;
    }
    return i;
}

// ---- Case data -------------------------------------------------------------
//
// Default (locale-independent) case mappings. Simple mappings come from
// QChar; these tables add what QChar leaves out. Generated from Qt 6.4 and its
// PCRE2 10.42 (both Unicode 14); test_naming checks every code point against
// QString::toUpper/toLower and \p{Cased}/\p{Case_Ignorable}.

// Full upper-case mappings that QChar::toUpper does not give (SpecialCasing.txt,
// unconditional part). The only such lower-case mapping is U+0130 -> "i\u0307".
struct SpecialUpper {
    char32_t from;
    char32_t to[3]; // unused trailing entries are 0
};
// clang-format off
constexpr SpecialUpper SpecialUpperTable[] = {
    { 0x00DF, { 0x0053, 0x0053, 0x0000 } }, { 0x0149, { 0x02BC, 0x004E, 0x0000 } }, { 0x01F0, { 0x004A, 0x030C, 0x0000 } },
    { 0x0390, { 0x0399, 0x0308, 0x0301 } }, { 0x03B0, { 0x03A5, 0x0308, 0x0301 } }, { 0x0587, { 0x0535, 0x0552, 0x0000 } },
    { 0x1E96, { 0x0048, 0x0331, 0x0000 } }, { 0x1E97, { 0x0054, 0x0308, 0x0000 } }, { 0x1E98, { 0x0057, 0x030A, 0x0000 } },
    { 0x1E99, { 0x0059, 0x030A, 0x0000 } }, { 0x1E9A, { 0x0041, 0x02BE, 0x0000 } }, { 0x1F50, { 0x03A5, 0x0313, 0x0000 } },
    { 0x1F52, { 0x03A5, 0x0313, 0x0300 } }, { 0x1F54, { 0x03A5, 0x0313, 0x0301 } }, { 0x1F56, { 0x03A5, 0x0313, 0x0342 } },
    { 0x1F80, { 0x1F08, 0x0399, 0x0000 } }, { 0x1F81, { 0x1F09, 0x0399, 0x0000 } }, { 0x1F82, { 0x1F0A, 0x0399, 0x0000 } },
    { 0x1F83, { 0x1F0B, 0x0399, 0x0000 } }, { 0x1F84, { 0x1F0C, 0x0399, 0x0000 } }, { 0x1F85, { 0x1F0D, 0x0399, 0x0000 } },
    { 0x1F86, { 0x1F0E, 0x0399, 0x0000 } }, { 0x1F87, { 0x1F0F, 0x0399, 0x0000 } }, { 0x1F88, { 0x1F08, 0x0399, 0x0000 } },
    { 0x1F89, { 0x1F09, 0x0399, 0x0000 } }, { 0x1F8A, { 0x1F0A, 0x0399, 0x0000 } }, { 0x1F8B, { 0x1F0B, 0x0399, 0x0000 } },
    { 0x1F8C, { 0x1F0C, 0x0399, 0x0000 } }, { 0x1F8D, { 0x1F0D, 0x0399, 0x0000 } }, { 0x1F8E, { 0x1F0E, 0x0399, 0x0000 } },
    { 0x1F8F, { 0x1F0F, 0x0399, 0x0000 } }, { 0x1F90, { 0x1F28, 0x0399, 0x0000 } }, { 0x1F91, { 0x1F29, 0x0399, 0x0000 } },
    { 0x1F92, { 0x1F2A, 0x0399, 0x0000 } }, { 0x1F93, { 0x1F2B, 0x0399, 0x0000 } }, { 0x1F94, { 0x1F2C, 0x0399, 0x0000 } },
    { 0x1F95, { 0x1F2D, 0x0399, 0x0000 } }, { 0x1F96, { 0x1F2E, 0x0399, 0x0000 } }, { 0x1F97, { 0x1F2F, 0x0399, 0x0000 } },
    { 0x1F98, { 0x1F28, 0x0399, 0x0000 } }, { 0x1F99, { 0x1F29, 0x0399, 0x0000 } }, { 0x1F9A, { 0x1F2A, 0x0399, 0x0000 } },
    { 0x1F9B, { 0x1F2B, 0x0399, 0x0000 } }, { 0x1F9C, { 0x1F2C, 0x0399, 0x0000 } }, { 0x1F9D, { 0x1F2D, 0x0399, 0x0000 } },
    { 0x1F9E, { 0x1F2E, 0x0399, 0x0000 } }, { 0x1F9F, { 0x1F2F, 0x0399, 0x0000 } }, { 0x1FA0, { 0x1F68, 0x0399, 0x0000 } },
    { 0x1FA1, { 0x1F69, 0x0399, 0x0000 } }, { 0x1FA2, { 0x1F6A, 0x0399, 0x0000 } }, { 0x1FA3, { 0x1F6B, 0x0399, 0x0000 } },
    { 0x1FA4, { 0x1F6C, 0x0399, 0x0000 } }, { 0x1FA5, { 0x1F6D, 0x0399, 0x0000 } }, { 0x1FA6, { 0x1F6E, 0x0399, 0x0000 } },
    { 0x1FA7, { 0x1F6F, 0x0399, 0x0000 } }, { 0x1FA8, { 0x1F68, 0x0399, 0x0000 } }, { 0x1FA9, { 0x1F69, 0x0399, 0x0000 } },
    { 0x1FAA, { 0x1F6A, 0x0399, 0x0000 } }, { 0x1FAB, { 0x1F6B, 0x0399, 0x0000 } }, { 0x1FAC, { 0x1F6C, 0x0399, 0x0000 } },
    { 0x1FAD, { 0x1F6D, 0x0399, 0x0000 } }, { 0x1FAE, { 0x1F6E, 0x0399, 0x0000 } }, { 0x1FAF, { 0x1F6F, 0x0399, 0x0000 } },
    { 0x1FB2, { 0x1FBA, 0x0399, 0x0000 } }, { 0x1FB3, { 0x0391, 0x0399, 0x0000 } }, { 0x1FB4, { 0x0386, 0x0399, 0x0000 } },
    { 0x1FB6, { 0x0391, 0x0342, 0x0000 } }, { 0x1FB7, { 0x0391, 0x0342, 0x0399 } }, { 0x1FBC, { 0x0391, 0x0399, 0x0000 } },
    { 0x1FC2, { 0x1FCA, 0x0399, 0x0000 } }, { 0x1FC3, { 0x0397, 0x0399, 0x0000 } }, { 0x1FC4, { 0x0389, 0x0399, 0x0000 } },
    { 0x1FC6, { 0x0397, 0x0342, 0x0000 } }, { 0x1FC7, { 0x0397, 0x0342, 0x0399 } }, { 0x1FCC, { 0x0397, 0x0399, 0x0000 } },
    { 0x1FD2, { 0x0399, 0x0308, 0x0300 } }, { 0x1FD3, { 0x0399, 0x0308, 0x0301 } }, { 0x1FD6, { 0x0399, 0x0342, 0x0000 } },
    { 0x1FD7, { 0x0399, 0x0308, 0x0342 } }, { 0x1FE2, { 0x03A5, 0x0308, 0x0300 } }, { 0x1FE3, { 0x03A5, 0x0308, 0x0301 } },
    { 0x1FE4, { 0x03A1, 0x0313, 0x0000 } }, { 0x1FE6, { 0x03A5, 0x0342, 0x0000 } }, { 0x1FE7, { 0x03A5, 0x0308, 0x0342 } },
    { 0x1FF2, { 0x1FFA, 0x0399, 0x0000 } }, { 0x1FF3, { 0x03A9, 0x0399, 0x0000 } }, { 0x1FF4, { 0x038F, 0x0399, 0x0000 } },
    { 0x1FF6, { 0x03A9, 0x0342, 0x0000 } }, { 0x1FF7, { 0x03A9, 0x0342, 0x0399 } }, { 0x1FFC, { 0x03A9, 0x0399, 0x0000 } },
    { 0xFB00, { 0x0046, 0x0046, 0x0000 } }, { 0xFB01, { 0x0046, 0x0049, 0x0000 } }, { 0xFB02, { 0x0046, 0x004C, 0x0000 } },
    { 0xFB03, { 0x0046, 0x0046, 0x0049 } }, { 0xFB04, { 0x0046, 0x0046, 0x004C } }, { 0xFB05, { 0x0053, 0x0054, 0x0000 } },
    { 0xFB06, { 0x0053, 0x0054, 0x0000 } }, { 0xFB13, { 0x0544, 0x0546, 0x0000 } }, { 0xFB14, { 0x0544, 0x0535, 0x0000 } },
    { 0xFB15, { 0x0544, 0x053B, 0x0000 } }, { 0xFB16, { 0x054E, 0x0546, 0x0000 } }, { 0xFB17, { 0x0544, 0x053D, 0x0000 } },
};
// clang-format on

struct Range {
    char32_t first;
    char32_t last;
};

// Code points with the Cased property (for Final_Sigma).
// clang-format off
constexpr Range CasedRanges[] = {
    {0x0041, 0x005A}, {0x0061, 0x007A}, {0x00AA, 0x00AA}, {0x00B5, 0x00B5}, {0x00BA, 0x00BA}, {0x00C0, 0x00D6},
    {0x00D8, 0x00F6}, {0x00F8, 0x01BA}, {0x01BC, 0x01BF}, {0x01C4, 0x0293}, {0x0295, 0x02B8}, {0x02C0, 0x02C1},
    {0x02E0, 0x02E4}, {0x0345, 0x0345}, {0x0370, 0x0373}, {0x0376, 0x0377}, {0x037A, 0x037D}, {0x037F, 0x037F},
    {0x0386, 0x0386}, {0x0388, 0x038A}, {0x038C, 0x038C}, {0x038E, 0x03A1}, {0x03A3, 0x03F5}, {0x03F7, 0x0481},
    {0x048A, 0x052F}, {0x0531, 0x0556}, {0x0560, 0x0588}, {0x10A0, 0x10C5}, {0x10C7, 0x10C7}, {0x10CD, 0x10CD},
    {0x10D0, 0x10FA}, {0x10FD, 0x10FF}, {0x13A0, 0x13F5}, {0x13F8, 0x13FD}, {0x1C80, 0x1C88}, {0x1C90, 0x1CBA},
    {0x1CBD, 0x1CBF}, {0x1D00, 0x1DBF}, {0x1E00, 0x1F15}, {0x1F18, 0x1F1D}, {0x1F20, 0x1F45}, {0x1F48, 0x1F4D},
    {0x1F50, 0x1F57}, {0x1F59, 0x1F59}, {0x1F5B, 0x1F5B}, {0x1F5D, 0x1F5D}, {0x1F5F, 0x1F7D}, {0x1F80, 0x1FB4},
    {0x1FB6, 0x1FBC}, {0x1FBE, 0x1FBE}, {0x1FC2, 0x1FC4}, {0x1FC6, 0x1FCC}, {0x1FD0, 0x1FD3}, {0x1FD6, 0x1FDB},
    {0x1FE0, 0x1FEC}, {0x1FF2, 0x1FF4}, {0x1FF6, 0x1FFC}, {0x2071, 0x2071}, {0x207F, 0x207F}, {0x2090, 0x209C},
    {0x2102, 0x2102}, {0x2107, 0x2107}, {0x210A, 0x2113}, {0x2115, 0x2115}, {0x2119, 0x211D}, {0x2124, 0x2124},
    {0x2126, 0x2126}, {0x2128, 0x2128}, {0x212A, 0x212D}, {0x212F, 0x2134}, {0x2139, 0x2139}, {0x213C, 0x213F},
    {0x2145, 0x2149}, {0x214E, 0x214E}, {0x2160, 0x217F}, {0x2183, 0x2184}, {0x24B6, 0x24E9}, {0x2C00, 0x2CE4},
    {0x2CEB, 0x2CEE}, {0x2CF2, 0x2CF3}, {0x2D00, 0x2D25}, {0x2D27, 0x2D27}, {0x2D2D, 0x2D2D}, {0xA640, 0xA66D},
    {0xA680, 0xA69D}, {0xA722, 0xA787}, {0xA78B, 0xA78E}, {0xA790, 0xA7CA}, {0xA7D0, 0xA7D1}, {0xA7D3, 0xA7D3},
    {0xA7D5, 0xA7D9}, {0xA7F5, 0xA7F6}, {0xA7F8, 0xA7FA}, {0xAB30, 0xAB5A}, {0xAB5C, 0xAB68}, {0xAB70, 0xABBF},
    {0xFB00, 0xFB06}, {0xFB13, 0xFB17}, {0xFF21, 0xFF3A}, {0xFF41, 0xFF5A}, {0x10400, 0x1044F}, {0x104B0, 0x104D3},
    {0x104D8, 0x104FB}, {0x10570, 0x1057A}, {0x1057C, 0x1058A}, {0x1058C, 0x10592}, {0x10594, 0x10595}, {0x10597, 0x105A1},
    {0x105A3, 0x105B1}, {0x105B3, 0x105B9}, {0x105BB, 0x105BC}, {0x10780, 0x10780}, {0x10783, 0x10785}, {0x10787, 0x107B0},
    {0x107B2, 0x107BA}, {0x10C80, 0x10CB2}, {0x10CC0, 0x10CF2}, {0x118A0, 0x118DF}, {0x16E40, 0x16E7F}, {0x1D400, 0x1D454},
    {0x1D456, 0x1D49C}, {0x1D49E, 0x1D49F}, {0x1D4A2, 0x1D4A2}, {0x1D4A5, 0x1D4A6}, {0x1D4A9, 0x1D4AC}, {0x1D4AE, 0x1D4B9},
    {0x1D4BB, 0x1D4BB}, {0x1D4BD, 0x1D4C3}, {0x1D4C5, 0x1D505}, {0x1D507, 0x1D50A}, {0x1D50D, 0x1D514}, {0x1D516, 0x1D51C},
    {0x1D51E, 0x1D539}, {0x1D53B, 0x1D53E}, {0x1D540, 0x1D544}, {0x1D546, 0x1D546}, {0x1D54A, 0x1D550}, {0x1D552, 0x1D6A5},
    {0x1D6A8, 0x1D6C0}, {0x1D6C2, 0x1D6DA}, {0x1D6DC, 0x1D6FA}, {0x1D6FC, 0x1D714}, {0x1D716, 0x1D734}, {0x1D736, 0x1D74E},
    {0x1D750, 0x1D76E}, {0x1D770, 0x1D788}, {0x1D78A, 0x1D7A8}, {0x1D7AA, 0x1D7C2}, {0x1D7C4, 0x1D7CB}, {0x1DF00, 0x1DF09},
    {0x1DF0B, 0x1DF1E}, {0x1E900, 0x1E943}, {0x1F130, 0x1F149}, {0x1F150, 0x1F169}, {0x1F170, 0x1F189},
};
// clang-format on

// Code points with the Case_Ignorable property (for Final_Sigma).
// clang-format off
constexpr Range CaseIgnorableRanges[] = {
    {0x0027, 0x0027}, {0x002E, 0x002E}, {0x003A, 0x003A}, {0x005E, 0x005E}, {0x0060, 0x0060}, {0x00A8, 0x00A8},
    {0x00AD, 0x00AD}, {0x00AF, 0x00AF}, {0x00B4, 0x00B4}, {0x00B7, 0x00B8}, {0x02B0, 0x036F}, {0x0374, 0x0375},
    {0x037A, 0x037A}, {0x0384, 0x0385}, {0x0387, 0x0387}, {0x0483, 0x0489}, {0x0559, 0x0559}, {0x055F, 0x055F},
    {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2}, {0x05C4, 0x05C5}, {0x05C7, 0x05C7}, {0x05F4, 0x05F4},
    {0x0600, 0x0605}, {0x0610, 0x061A}, {0x061C, 0x061C}, {0x0640, 0x0640}, {0x064B, 0x065F}, {0x0670, 0x0670},
    {0x06D6, 0x06DD}, {0x06DF, 0x06E8}, {0x06EA, 0x06ED}, {0x070F, 0x070F}, {0x0711, 0x0711}, {0x0730, 0x074A},
    {0x07A6, 0x07B0}, {0x07EB, 0x07F5}, {0x07FA, 0x07FA}, {0x07FD, 0x07FD}, {0x0816, 0x082D}, {0x0859, 0x085B},
    {0x0888, 0x0888}, {0x0890, 0x0891}, {0x0898, 0x089F}, {0x08C9, 0x0902}, {0x093A, 0x093A}, {0x093C, 0x093C},
    {0x0941, 0x0948}, {0x094D, 0x094D}, {0x0951, 0x0957}, {0x0962, 0x0963}, {0x0971, 0x0971}, {0x0981, 0x0981},
    {0x09BC, 0x09BC}, {0x09C1, 0x09C4}, {0x09CD, 0x09CD}, {0x09E2, 0x09E3}, {0x09FE, 0x09FE}, {0x0A01, 0x0A02},
    {0x0A3C, 0x0A3C}, {0x0A41, 0x0A42}, {0x0A47, 0x0A48}, {0x0A4B, 0x0A4D}, {0x0A51, 0x0A51}, {0x0A70, 0x0A71},
    {0x0A75, 0x0A75}, {0x0A81, 0x0A82}, {0x0ABC, 0x0ABC}, {0x0AC1, 0x0AC5}, {0x0AC7, 0x0AC8}, {0x0ACD, 0x0ACD},
    {0x0AE2, 0x0AE3}, {0x0AFA, 0x0AFF}, {0x0B01, 0x0B01}, {0x0B3C, 0x0B3C}, {0x0B3F, 0x0B3F}, {0x0B41, 0x0B44},
    {0x0B4D, 0x0B4D}, {0x0B55, 0x0B56}, {0x0B62, 0x0B63}, {0x0B82, 0x0B82}, {0x0BC0, 0x0BC0}, {0x0BCD, 0x0BCD},
    {0x0C00, 0x0C00}, {0x0C04, 0x0C04}, {0x0C3C, 0x0C3C}, {0x0C3E, 0x0C40}, {0x0C46, 0x0C48}, {0x0C4A, 0x0C4D},
    {0x0C55, 0x0C56}, {0x0C62, 0x0C63}, {0x0C81, 0x0C81}, {0x0CBC, 0x0CBC}, {0x0CBF, 0x0CBF}, {0x0CC6, 0x0CC6},
    {0x0CCC, 0x0CCD}, {0x0CE2, 0x0CE3}, {0x0D00, 0x0D01}, {0x0D3B, 0x0D3C}, {0x0D41, 0x0D44}, {0x0D4D, 0x0D4D},
    {0x0D62, 0x0D63}, {0x0D81, 0x0D81}, {0x0DCA, 0x0DCA}, {0x0DD2, 0x0DD4}, {0x0DD6, 0x0DD6}, {0x0E31, 0x0E31},
    {0x0E34, 0x0E3A}, {0x0E46, 0x0E4E}, {0x0EB1, 0x0EB1}, {0x0EB4, 0x0EBC}, {0x0EC6, 0x0EC6}, {0x0EC8, 0x0ECD},
    {0x0F18, 0x0F19}, {0x0F35, 0x0F35}, {0x0F37, 0x0F37}, {0x0F39, 0x0F39}, {0x0F71, 0x0F7E}, {0x0F80, 0x0F84},
    {0x0F86, 0x0F87}, {0x0F8D, 0x0F97}, {0x0F99, 0x0FBC}, {0x0FC6, 0x0FC6}, {0x102D, 0x1030}, {0x1032, 0x1037},
    {0x1039, 0x103A}, {0x103D, 0x103E}, {0x1058, 0x1059}, {0x105E, 0x1060}, {0x1071, 0x1074}, {0x1082, 0x1082},
    {0x1085, 0x1086}, {0x108D, 0x108D}, {0x109D, 0x109D}, {0x10FC, 0x10FC}, {0x135D, 0x135F}, {0x1712, 0x1714},
    {0x1732, 0x1733}, {0x1752, 0x1753}, {0x1772, 0x1773}, {0x17B4, 0x17B5}, {0x17B7, 0x17BD}, {0x17C6, 0x17C6},
    {0x17C9, 0x17D3}, {0x17D7, 0x17D7}, {0x17DD, 0x17DD}, {0x180B, 0x180F}, {0x1843, 0x1843}, {0x1885, 0x1886},
    {0x18A9, 0x18A9}, {0x1920, 0x1922}, {0x1927, 0x1928}, {0x1932, 0x1932}, {0x1939, 0x193B}, {0x1A17, 0x1A18},
    {0x1A1B, 0x1A1B}, {0x1A56, 0x1A56}, {0x1A58, 0x1A5E}, {0x1A60, 0x1A60}, {0x1A62, 0x1A62}, {0x1A65, 0x1A6C},
    {0x1A73, 0x1A7C}, {0x1A7F, 0x1A7F}, {0x1AA7, 0x1AA7}, {0x1AB0, 0x1ACE}, {0x1B00, 0x1B03}, {0x1B34, 0x1B34},
    {0x1B36, 0x1B3A}, {0x1B3C, 0x1B3C}, {0x1B42, 0x1B42}, {0x1B6B, 0x1B73}, {0x1B80, 0x1B81}, {0x1BA2, 0x1BA5},
    {0x1BA8, 0x1BA9}, {0x1BAB, 0x1BAD}, {0x1BE6, 0x1BE6}, {0x1BE8, 0x1BE9}, {0x1BED, 0x1BED}, {0x1BEF, 0x1BF1},
    {0x1C2C, 0x1C33}, {0x1C36, 0x1C37}, {0x1C78, 0x1C7D}, {0x1CD0, 0x1CD2}, {0x1CD4, 0x1CE0}, {0x1CE2, 0x1CE8},
    {0x1CED, 0x1CED}, {0x1CF4, 0x1CF4}, {0x1CF8, 0x1CF9}, {0x1D2C, 0x1D6A}, {0x1D78, 0x1D78}, {0x1D9B, 0x1DFF},
    {0x1FBD, 0x1FBD}, {0x1FBF, 0x1FC1}, {0x1FCD, 0x1FCF}, {0x1FDD, 0x1FDF}, {0x1FED, 0x1FEF}, {0x1FFD, 0x1FFE},
    {0x200B, 0x200F}, {0x2018, 0x2019}, {0x2024, 0x2024}, {0x2027, 0x2027}, {0x202A, 0x202E}, {0x2060, 0x2064},
    {0x2066, 0x206F}, {0x2071, 0x2071}, {0x207F, 0x207F}, {0x2090, 0x209C}, {0x20D0, 0x20F0}, {0x2C7C, 0x2C7D},
    {0x2CEF, 0x2CF1}, {0x2D6F, 0x2D6F}, {0x2D7F, 0x2D7F}, {0x2DE0, 0x2DFF}, {0x2E2F, 0x2E2F}, {0x3005, 0x3005},
    {0x302A, 0x302D}, {0x3031, 0x3035}, {0x303B, 0x303B}, {0x3099, 0x309E}, {0x30FC, 0x30FE}, {0xA015, 0xA015},
    {0xA4F8, 0xA4FD}, {0xA60C, 0xA60C}, {0xA66F, 0xA672}, {0xA674, 0xA67D}, {0xA67F, 0xA67F}, {0xA69C, 0xA69F},
    {0xA6F0, 0xA6F1}, {0xA700, 0xA721}, {0xA770, 0xA770}, {0xA788, 0xA78A}, {0xA7F2, 0xA7F4}, {0xA7F8, 0xA7F9},
    {0xA802, 0xA802}, {0xA806, 0xA806}, {0xA80B, 0xA80B}, {0xA825, 0xA826}, {0xA82C, 0xA82C}, {0xA8C4, 0xA8C5},
    {0xA8E0, 0xA8F1}, {0xA8FF, 0xA8FF}, {0xA926, 0xA92D}, {0xA947, 0xA951}, {0xA980, 0xA982}, {0xA9B3, 0xA9B3},
    {0xA9B6, 0xA9B9}, {0xA9BC, 0xA9BD}, {0xA9CF, 0xA9CF}, {0xA9E5, 0xA9E6}, {0xAA29, 0xAA2E}, {0xAA31, 0xAA32},
    {0xAA35, 0xAA36}, {0xAA43, 0xAA43}, {0xAA4C, 0xAA4C}, {0xAA70, 0xAA70}, {0xAA7C, 0xAA7C}, {0xAAB0, 0xAAB0},
    {0xAAB2, 0xAAB4}, {0xAAB7, 0xAAB8}, {0xAABE, 0xAABF}, {0xAAC1, 0xAAC1}, {0xAADD, 0xAADD}, {0xAAEC, 0xAAED},
    {0xAAF3, 0xAAF4}, {0xAAF6, 0xAAF6}, {0xAB5B, 0xAB5F}, {0xAB69, 0xAB6B}, {0xABE5, 0xABE5}, {0xABE8, 0xABE8},
    {0xABED, 0xABED}, {0xFB1E, 0xFB1E}, {0xFBB2, 0xFBC2}, {0xFE00, 0xFE0F}, {0xFE13, 0xFE13}, {0xFE20, 0xFE2F},
    {0xFE52, 0xFE52}, {0xFE55, 0xFE55}, {0xFEFF, 0xFEFF}, {0xFF07, 0xFF07}, {0xFF0E, 0xFF0E}, {0xFF1A, 0xFF1A},
    {0xFF3E, 0xFF3E}, {0xFF40, 0xFF40}, {0xFF70, 0xFF70}, {0xFF9E, 0xFF9F}, {0xFFE3, 0xFFE3}, {0xFFF9, 0xFFFB},
    {0x101FD, 0x101FD}, {0x102E0, 0x102E0}, {0x10376, 0x1037A}, {0x10780, 0x10785}, {0x10787, 0x107B0}, {0x107B2, 0x107BA},
    {0x10A01, 0x10A03}, {0x10A05, 0x10A06}, {0x10A0C, 0x10A0F}, {0x10A38, 0x10A3A}, {0x10A3F, 0x10A3F}, {0x10AE5, 0x10AE6},
    {0x10D24, 0x10D27}, {0x10EAB, 0x10EAC}, {0x10F46, 0x10F50}, {0x10F82, 0x10F85}, {0x11001, 0x11001}, {0x11038, 0x11046},
    {0x11070, 0x11070}, {0x11073, 0x11074}, {0x1107F, 0x11081}, {0x110B3, 0x110B6}, {0x110B9, 0x110BA}, {0x110BD, 0x110BD},
    {0x110C2, 0x110C2}, {0x110CD, 0x110CD}, {0x11100, 0x11102}, {0x11127, 0x1112B}, {0x1112D, 0x11134}, {0x11173, 0x11173},
    {0x11180, 0x11181}, {0x111B6, 0x111BE}, {0x111C9, 0x111CC}, {0x111CF, 0x111CF}, {0x1122F, 0x11231}, {0x11234, 0x11234},
    {0x11236, 0x11237}, {0x1123E, 0x1123E}, {0x112DF, 0x112DF}, {0x112E3, 0x112EA}, {0x11300, 0x11301}, {0x1133B, 0x1133C},
    {0x11340, 0x11340}, {0x11366, 0x1136C}, {0x11370, 0x11374}, {0x11438, 0x1143F}, {0x11442, 0x11444}, {0x11446, 0x11446},
    {0x1145E, 0x1145E}, {0x114B3, 0x114B8}, {0x114BA, 0x114BA}, {0x114BF, 0x114C0}, {0x114C2, 0x114C3}, {0x115B2, 0x115B5},
    {0x115BC, 0x115BD}, {0x115BF, 0x115C0}, {0x115DC, 0x115DD}, {0x11633, 0x1163A}, {0x1163D, 0x1163D}, {0x1163F, 0x11640},
    {0x116AB, 0x116AB}, {0x116AD, 0x116AD}, {0x116B0, 0x116B5}, {0x116B7, 0x116B7}, {0x1171D, 0x1171F}, {0x11722, 0x11725},
    {0x11727, 0x1172B}, {0x1182F, 0x11837}, {0x11839, 0x1183A}, {0x1193B, 0x1193C}, {0x1193E, 0x1193E}, {0x11943, 0x11943},
    {0x119D4, 0x119D7}, {0x119DA, 0x119DB}, {0x119E0, 0x119E0}, {0x11A01, 0x11A0A}, {0x11A33, 0x11A38}, {0x11A3B, 0x11A3E},
    {0x11A47, 0x11A47}, {0x11A51, 0x11A56}, {0x11A59, 0x11A5B}, {0x11A8A, 0x11A96}, {0x11A98, 0x11A99}, {0x11C30, 0x11C36},
    {0x11C38, 0x11C3D}, {0x11C3F, 0x11C3F}, {0x11C92, 0x11CA7}, {0x11CAA, 0x11CB0}, {0x11CB2, 0x11CB3}, {0x11CB5, 0x11CB6},
    {0x11D31, 0x11D36}, {0x11D3A, 0x11D3A}, {0x11D3C, 0x11D3D}, {0x11D3F, 0x11D45}, {0x11D47, 0x11D47}, {0x11D90, 0x11D91},
    {0x11D95, 0x11D95}, {0x11D97, 0x11D97}, {0x11EF3, 0x11EF4}, {0x13430, 0x13438}, {0x16AF0, 0x16AF4}, {0x16B30, 0x16B36},
    {0x16B40, 0x16B43}, {0x16F4F, 0x16F4F}, {0x16F8F, 0x16F9F}, {0x16FE0, 0x16FE1}, {0x16FE3, 0x16FE4}, {0x1AFF0, 0x1AFF3},
    {0x1AFF5, 0x1AFFB}, {0x1AFFD, 0x1AFFE}, {0x1BC9D, 0x1BC9E}, {0x1BCA0, 0x1BCA3}, {0x1CF00, 0x1CF2D}, {0x1CF30, 0x1CF46},
    {0x1D167, 0x1D169}, {0x1D173, 0x1D182}, {0x1D185, 0x1D18B}, {0x1D1AA, 0x1D1AD}, {0x1D242, 0x1D244}, {0x1DA00, 0x1DA36},
    {0x1DA3B, 0x1DA6C}, {0x1DA75, 0x1DA75}, {0x1DA84, 0x1DA84}, {0x1DA9B, 0x1DA9F}, {0x1DAA1, 0x1DAAF}, {0x1E000, 0x1E006},
    {0x1E008, 0x1E018}, {0x1E01B, 0x1E021}, {0x1E023, 0x1E024}, {0x1E026, 0x1E02A}, {0x1E130, 0x1E13D}, {0x1E2AE, 0x1E2AE},
    {0x1E2EC, 0x1E2EF}, {0x1E8D0, 0x1E8D6}, {0x1E944, 0x1E94B}, {0x1F3FB, 0x1F3FF}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
    {0xE0100, 0xE01EF},
};
// clang-format on

template <size_t N> bool inRanges(const Range (&ranges)[N], char32_t c)
{
    const Range* it = std::upper_bound(std::begin(ranges), std::end(ranges), c,
        [](char32_t value, const Range& range) { return value < range.first; });
    return it != std::begin(ranges) && c <= (it - 1)->last;
}

const SpecialUpper* specialUpper(char32_t c)
{
    constexpr char32_t First = std::begin(SpecialUpperTable)->from;
    constexpr char32_t Last = (std::end(SpecialUpperTable) - 1)->from;
    if (c < First || c > Last)
        return nullptr;
    const SpecialUpper* it = std::lower_bound(std::begin(SpecialUpperTable), std::end(SpecialUpperTable), c,
        [](const SpecialUpper& entry, char32_t value) { return entry.from < value; });
    return it != std::end(SpecialUpperTable) && it->from == c ? it : nullptr;
}

// Case facts of the two-byte characters (U+0080..U+07FF: Latin, Greek,
// Cyrillic), read once from the functions below, so that names in these
// alphabets are cased without a call into the Qt library per character.
struct TwoByteCase {
    char32_t lower = 0; // simple default lower-casing
    bool letter = false; // \p{L}
    bool upperKeeps = false; // the default upper-casing maps it to itself
};

bool isLetterSlow(char32_t c)
{
    return QChar::isLetter(c);
}

bool upperKeepsSlow(char32_t c)
{
    return QChar::toUpper(c) == c && specialUpper(c) == nullptr;
}

[[gnu::always_inline]] inline const std::array<TwoByteCase, 0x800>& twoByteCases()
{
    static const std::array<TwoByteCase, 0x800> table = [] {
        std::array<TwoByteCase, 0x800> cases {};
        for (char32_t c = 0x80; c < 0x800; ++c)
            cases[c] = { QChar::toLower(c), isLetterSlow(c), upperKeepsSlow(c) };
        return cases;
    }();
    return table;
}

// Unicode letter (\p{L}).
inline bool isLetter(char32_t c)
{
    if (c < 0x80)
        return isAsciiAlpha(c);
    return c < 0x800 ? twoByteCases()[c].letter : isLetterSlow(c);
}

// Whether the default upper-casing maps `c` to itself.
inline bool upperKeeps(char32_t c)
{
    if (c < 0x80)
        return !isAsciiLower(c);
    return c < 0x800 ? twoByteCases()[c].upperKeeps : upperKeepsSlow(c);
}

inline char32_t simpleLower(char32_t c)
{
    return c < 0x800 ? twoByteCases()[c].lower : QChar::toLower(c);
}

// Writes `c` (a Unicode scalar value) as UTF-8 at `p`; returns the end.
inline char* put(char* p, char32_t c)
{
    if (c < 0x80) {
        *p = char(c);
        return p + 1;
    }
    if (c < 0x800) {
        p[0] = char(0xC0 | (c >> 6));
        p[1] = char(0x80 | (c & 0x3F));
        return p + 2;
    }
    if (c < 0x10000) {
        p[0] = char(0xE0 | (c >> 12));
        p[1] = char(0x80 | ((c >> 6) & 0x3F));
        p[2] = char(0x80 | (c & 0x3F));
        return p + 3;
    }
    p[0] = char(0xF0 | (c >> 18));
    p[1] = char(0x80 | ((c >> 12) & 0x3F));
    p[2] = char(0x80 | ((c >> 6) & 0x3F));
    p[3] = char(0x80 | (c & 0x3F));
    return p + 4;
}

void appendUpper(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(asciiUpper(char(c)));
    } else if (const SpecialUpper* special = specialUpper(c)) {
        for (const char32_t to : special->to) {
            if (to != 0)
                utf8::append(out, to);
        }
    } else {
        utf8::append(out, QChar::toUpper(c));
    }
}

bool isCased(char32_t c)
{
    return inRanges(CasedRanges, c);
}
bool isCaseIgnorable(char32_t c)
{
    return inRanges(CaseIgnorableRanges, c);
}

// Final_Sigma (Unicode 3.13, table 3-17) for the sigma at [at, after) of s:
// preceded by a cased character with only case-ignorable ones between, and
// not followed by such a sequence ending in a cased character.
bool isFinalSigma(string_view s, size_t at, size_t after)
{
    bool casedBefore = false;
    for (size_t i = at; i > 0;) {
        const char32_t c = previous(s, i);
        if (isCased(c)) {
            casedBefore = true;
            break;
        }
        if (!isCaseIgnorable(c))
            break;
    }
    if (!casedBefore)
        return false;
    for (size_t i = after; i < s.size();) {
        const char32_t c = next(s, i);
        if (isCased(c))
            return false;
        if (!isCaseIgnorable(c))
            break;
    }
    return true;
}

// Bytes that lowerInto may write for `size` input bytes: an invalid byte
// becomes U+FFFD (three bytes), "I" becomes "ı" with `turkish` (two).
constexpr size_t lowerRoom(size_t size)
{
    return 3 * size;
}

// Writes the default lower-casing of s at `p` and returns the end; with
// `turkish`, lowerTr's replacements (I -> ı, İ -> i) come first.
char* lowerInto(char* p, string_view s, bool turkish)
{
    for (size_t i = 0; i < s.size();) {
        const unsigned char b = byteAt(s, i);
        if (b < 0x80) {
            if (turkish && b == 'I') {
                *p++ = '\xC4'; // ı
                *p++ = '\xB1';
            } else {
                *p++ = asciiLower(char(b));
            }
            ++i;
            continue;
        }
        const size_t at = i;
        const char32_t c = next(s, i);
        if (c == CapitalDottedI) {
            // Full mapping: i + U+0307 COMBINING DOT ABOVE.
            *p++ = 'i';
            if (!turkish) {
                *p++ = '\xCC';
                *p++ = '\x87';
            }
        } else if (c == CapitalSigma) {
            p = put(p, isFinalSigma(s, at, i) ? SmallFinalSigma : SmallSigma);
        } else {
            p = put(p, simpleLower(c));
        }
    }
    return p;
}

void appendLower(std::string& out, string_view s, bool turkish)
{
    const size_t base = out.size();
    out.resize(base + lowerRoom(s.size()));
    char* const end = lowerInto(out.data() + base, s, turkish);
    out.resize(size_t(end - out.data()));
}

// ---- smartCase -------------------------------------------------------------

constexpr string_view KeptWords[] = { "VIP", "PPV", "UHD", "FHD", "HEVC", "XXX", "USA", "BBC", "CNN", "MTV",
    "HBO", "NBA", "NFL", "UFC", "EPG", "VOD" };

// A word of 3 or 4 bytes and its length as one number (the bytes, the
// first one lowest, then the length).
constexpr std::uint64_t packWord(string_view word)
{
    std::uint64_t packed = word.size();
    for (size_t k = word.size(); k-- > 0;)
        packed = (packed << 8) | static_cast<unsigned char>(word[k]);
    return packed;
}

// The kept words in a table of 64 slots indexed by a multiplicative hash of
// the packed word; the multiplier is the first that gives every word its own slot.
constexpr unsigned keptSlot(std::uint64_t packed, std::uint64_t multiplier)
{
    return unsigned((packed * multiplier) >> 58);
}

constexpr bool separatesKeptWords(std::uint64_t multiplier)
{
    std::uint64_t used = 0;
    for (const string_view word : KeptWords) {
        const std::uint64_t bit = std::uint64_t(1) << keptSlot(packWord(word), multiplier);
        if (used & bit)
            return false;
        used |= bit;
    }
    return true;
}

constexpr std::uint64_t findKeptMultiplier()
{
    // Odd candidates from a linear congruential sequence.
    std::uint64_t multiplier = 0x9E3779B97F4A7C15ull;
    while (!separatesKeptWords(multiplier))
        multiplier = (multiplier * 6364136223846793005ull + 1442695040888963407ull) | 1;
    return multiplier;
}
constexpr std::uint64_t KeptMultiplier = findKeptMultiplier();

constexpr std::array<std::uint64_t, 64> makeKeptSlots()
{
    std::array<std::uint64_t, 64> slots {}; // 0: no word (a packed word holds its length)
    for (const string_view word : KeptWords)
        slots[keptSlot(packWord(word), KeptMultiplier)] = packWord(word);
    return slots;
}
constexpr auto KeptSlots = makeKeptSlots();

bool isKeptWord(string_view word)
{
    if (word.size() != 3 && word.size() != 4)
        return false;
    std::uint64_t packed = std::uint64_t(byteAt(word, 0)) | (std::uint64_t(byteAt(word, 1)) << 8)
        | (std::uint64_t(byteAt(word, 2)) << 16);
    if (word.size() == 4)
        packed |= std::uint64_t(byteAt(word, 3)) << 24;
    packed |= std::uint64_t(word.size()) << (8 * word.size());
    return KeptSlots[keptSlot(packed, KeptMultiplier)] == packed;
}

// One word of an all-capitals text, written at `p`: kept when it has at
// most two characters (code points), a digit or is a kept word; otherwise
// its first character followed by the rest lower-cased. Sets `changed` when
// the word changed; returns the end.
char* putSmartWord(char* p, string_view word, bool turkish, bool& changed)
{
    size_t firstEnd = 0;
    size_t i = 0;
    int count = 0;
    while (i < word.size() && count < 3) {
        next(word, i);
        if (++count == 1)
            firstEnd = i;
    }
    const bool keep = count <= 2
        || std::any_of(word.begin(), word.end(), [](char c) { return isAsciiDigit(c); }) || isKeptWord(word);
    if (keep) {
        std::memcpy(p, word.data(), word.size());
        return p + word.size();
    }
    std::memcpy(p, word.data(), firstEnd);
    char* const rest = p + firstEnd;
    char* const end = lowerInto(rest, word.substr(firstEnd), turkish);
    changed = changed || string_view(rest, size_t(end - rest)) != word.substr(firstEnd);
    return end;
}

// Step 4 of smartCase for ASCII text: every character is one byte, and
// lower-casing changes only A-Z. Each word is copied with the letters after
// its first lower-cased and copied back unchanged when it is to be kept.
string_view smartCaseAscii(string_view text, std::string& out)
{
    const size_t n = text.size();
    char* const p = room(out, n);
    bool changed = false;
    size_t i = 0;
    while (i < n) {
        const size_t start = i;
        if (text[i] != ' ') {
            p[i] = text[i];
            ++i;
        }
        std::uint8_t rest = 0; // classes of the bytes after the first
        for (; i < n && text[i] != ' '; ++i) {
            const unsigned char b = byteAt(text, i);
            const std::uint8_t cls = classOf(b);
            rest |= cls;
            static_assert(Upper << 2 == 'a' - 'A');
            p[i] = char(b | ((cls & Upper) << 2));
        }
        if (rest & Upper) {
            const size_t length = i - start;
            if (length <= 2 || (rest & Digit) || isAsciiDigit(byteAt(text, start))
                || isKeptWord(text.substr(start, length)))
                std::memcpy(p + start, text.data() + start, length);
            else
                changed = true;
        }
        if (i < n)
            p[i++] = ' ';
    }
    return changed ? string_view(p, n) : text;
}

// ---- Prefix ----------------------------------------------------------------
//
// ^\s*[\|\[\(]?\s*([A-Za-z]{2,4})\s*(?:[\|\]\):]|\s-\s)\s*
//
// Backtracking can only ever succeed along one path: the letters start after
// all leading whitespace, the optional mark and the whitespace after it (giving
// any of these back leaves a non-letter where the letters must start); the
// letter run must end at a non-letter (a shorter run leaves a letter where
// whitespace or a mark must follow), so it is the whole run and has 2 to 4
// letters; after the whitespace that follows, either a mark of [|\]):] comes,
// or, giving back exactly one whitespace character, " - " followed by
// whitespace. The final \s* is greedy.
bool matchPrefix(string_view s, string_view& letters, size_t& end)
{
    const size_t n = s.size();
    size_t i = skipWhitespace(s, 0);
    if (i < n && (s[i] == '|' || s[i] == '[' || s[i] == '('))
        i = skipWhitespace(s, i + 1);
    const size_t first = i;
    while (i < n && i - first < 5 && isAsciiAlpha(byteAt(s, i)))
        ++i;
    const size_t count = i - first;
    if (count < 2 || count > 4)
        return false;
    const size_t r = skipWhitespace(s, i);
    if (r < n && (s[r] == '|' || s[r] == ']' || s[r] == ')' || s[r] == ':')) {
        end = skipWhitespace(s, r + 1);
    } else if (r > i && r + 1 < n && s[r] == '-') {
        size_t after = r + 1;
        if (!utf8::isWhitespace(next(s, after)))
            return false;
        end = skipWhitespace(s, after);
    } else {
        return false;
    }
    letters = s.substr(first, count);
    return true;
}

// ---- Quality -----------------------------------------------------------------
//
// (?:\s*[\(\[]?\s*(?:UHD|4K|8K|FHD\+?|HD\+?|SD|HEVC|H\.?265|H\.?264|1080P|720P|2160P|50FPS|60FPS|RAW|YEDEK|BACKUP)
//    \s*[\)\]]?)+\s*$        case-insensitive
//
// The pattern ends in "$" and captures nothing, so the first match is the
// text from the smallest start whose suffix the pattern matches as a whole.
// Writing W for \s*, O for [\(\[], C for [\)\]] and T for a tag, the suffix
// language is  W O? W T (W C? W O? W T)* W C? W.  Read from the right it is
// W C? W, then one or more tags, each preceded by W O? W and, when another
// tag comes before it, by W C? W after that one. qualityMatch reads it that
// way, taking every optional bracket and all whitespace greedily: a bracket
// or whitespace can only be that part of the pattern. At each tag end the
// longest matching tag is taken: the only tags ending in another tag are
// UHD and FHD (ending in HD) and FHD+ (ending in HD+); the shorter one starts
// after a "U" or "F", which nothing in the pattern can precede, so it never
// leads further left, and the longer one starts further left. The smallest
// start seen is the first match.

constexpr string_view QualityTags[] = { "uhd", "4k", "8k", "fhd", "fhd+", "hd", "hd+", "sd", "hevc", "h265",
    "h.265", "h264", "h.264", "1080p", "720p", "2160p", "50fps", "60fps", "raw", "yedek", "backup" };
static_assert(std::size(QualityTags) <= 32);

// ByteClasses marks exactly the characters of the tags and the brackets.
constexpr bool qualityCharsComplete()
{
    for (unsigned b = 0; b < 128; ++b) {
        bool used = b == '(' || b == ')' || b == '[' || b == ']';
        for (const string_view tag : QualityTags)
            used = used || tag.find(asciiLower(char(b))) != string_view::npos;
        if (used != ((ByteClasses[b] & QualityChar) != 0))
            return false;
    }
    return true;
}
static_assert(qualityCharsComplete());

// The tags longest first, so that the first one that fits is the longest.
constexpr std::array<std::uint8_t, std::size(QualityTags)> makeTagsLongestFirst()
{
    std::array<std::uint8_t, std::size(QualityTags)> order {};
    size_t at = 0;
    for (size_t length = 6; length > 0; --length) {
        for (size_t t = 0; t < std::size(QualityTags); ++t) {
            if (QualityTags[t].size() == length)
                order[at++] = std::uint8_t(t);
        }
    }
    return order;
}
constexpr auto TagsLongestFirst = makeTagsLongestFirst();
static_assert(std::all_of(std::begin(QualityTags), std::end(QualityTags),
    [](string_view tag) { return tag.size() >= 1 && tag.size() <= 6; }));

// A tag as the low bytes of a little-endian 64-bit word: bytes x match it
// when ((x | fold) & mask) == value, where `fold` sets the case bit at the
// letter positions (an ASCII letter differs from its capital in that bit
// alone, and no other byte gives a lower-case letter) and `mask` keeps the
// tag's length.
struct PackedTag {
    std::uint64_t value = 0;
    std::uint64_t fold = 0;
    std::uint64_t mask = 0;
    std::uint8_t size = 0;
};

// The tags in TagsLongestFirst order.
constexpr std::array<PackedTag, std::size(QualityTags)> makePackedTags()
{
    std::array<PackedTag, std::size(QualityTags)> packed {};
    for (size_t i = 0; i < packed.size(); ++i) {
        const string_view tag = QualityTags[TagsLongestFirst[i]];
        packed[i].size = std::uint8_t(tag.size());
        for (size_t k = 0; k < tag.size(); ++k) {
            const std::uint64_t shift = 8 * k;
            packed[i].value |= std::uint64_t(static_cast<unsigned char>(tag[k])) << shift;
            packed[i].mask |= std::uint64_t(0xFF) << shift;
            if (isAsciiLower(static_cast<unsigned char>(tag[k])))
                packed[i].fold |= std::uint64_t(0x20) << shift;
        }
    }
    return packed;
}
constexpr auto PackedTags = makePackedTags();

// For each byte, the tags ending with it (both letter cases): bit i stands
// for PackedTags[i], so the lowest bit is the longest candidate.
constexpr std::array<std::uint32_t, 256> makeTagsEndingWith()
{
    std::array<std::uint32_t, 256> tags {};
    for (size_t i = 0; i < PackedTags.size(); ++i) {
        const char last = QualityTags[TagsLongestFirst[i]].back();
        tags[static_cast<unsigned char>(last)] |= 1u << i;
        tags[static_cast<unsigned char>(asciiUpper(last))] |= 1u << i;
    }
    return tags;
}
constexpr std::array<std::uint32_t, 256> TagsEndingWith = makeTagsEndingWith();

bool startsWithTag(string_view s, size_t at, string_view tag)
{
    if (s.size() - at < tag.size())
        return false;
    for (size_t k = 0; k < tag.size(); ++k) {
        if (asciiLower(s[at + k]) != tag[k])
            return false;
    }
    return true;
}

inline std::uint64_t load64(const char* p);

// Length of the longest tag ending at `end`, 0 when none does.
size_t tagEndingAt(string_view s, size_t end)
{
    if (end == 0)
        return 0;
    std::uint32_t candidates = TagsEndingWith[byteAt(s, end - 1)];
    if (candidates == 0)
        return 0;
    if (end >= 8) {
        // The 8 bytes before `end`; a tag of length L is their top L bytes.
        const std::uint64_t window = load64(s.data() + end - 8);
        for (; candidates != 0; candidates &= candidates - 1) {
            const PackedTag& tag = PackedTags[size_t(std::countr_zero(candidates))];
            const std::uint64_t bytes = window >> (64 - 8 * tag.size);
            if (((bytes | tag.fold) & tag.mask) == tag.value)
                return tag.size;
        }
        return 0;
    }
    for (; candidates != 0; candidates &= candidates - 1) {
        const size_t size = PackedTags[size_t(std::countr_zero(candidates))].size;
        const string_view tag = QualityTags[TagsLongestFirst[size_t(std::countr_zero(candidates))]];
        if (end >= size && startsWithTag(s, end - size, tag))
            return size;
    }
    return 0;
}

// Moves `end` left over whitespace.
[[gnu::always_inline]] inline size_t skipWhitespaceBack(string_view s, size_t end)
{
    while (end > 0) {
        const unsigned char b = byteAt(s, end - 1);
        if (b < 0x80) {
            if (!isAsciiWhitespace(b))
                break;
            --end;
            continue;
        }
        size_t k = end;
        if (!utf8::isWhitespace(utf8::decodeBackward(s, k)))
            break;
        end = k;
    }
    return end;
}

// Moves `end` left over "W X? W", X being one of the two given brackets.
[[gnu::always_inline]] inline size_t skipBracketBack(string_view s, size_t end, char a, char b)
{
    end = skipWhitespaceBack(s, end);
    if (end > 0 && (s[end - 1] == a || s[end - 1] == b))
        end = skipWhitespaceBack(s, end - 1);
    return end;
}

// Whether s[from, to), made of whitespace and brackets only, holds whitespace.
inline bool holdsWhitespace(string_view s, size_t from, size_t to)
{
    for (size_t k = from; k < to; ++k) {
        if (!(classOf(byteAt(s, k)) & Bracket))
            return true;
    }
    return false;
}

struct QualityMatch {
    size_t start = npos; // npos when there is no match
    string_view text; // the quality made of the match
};

// The first match of the quality pattern and the quality made of it: the
// match with "(", ")", "[" and "]" removed, trimmed, whitespace runs
// collapsed to one space and upper-cased. Apart from its tags the match
// holds only whitespace and brackets, so that is the tags, upper-cased, with
// one space between two tags wherever whitespace lies between them. It is
// put together in `out` from the right as the tags are found; it is never
// longer than the text.
QualityMatch qualityMatch(string_view s, std::string& out)
{
    char* const end = room(out, s.size()) + s.size();
    char* q = end;
    QualityMatch match;
    size_t p = skipBracketBack(s, s.size(), ')', ']');
    size_t rightTag = npos; // start of the tag found before (to the right)
    while (const size_t tag = tagEndingAt(s, p)) {
        if (rightTag != npos && holdsWhitespace(s, p, rightTag))
            *--q = ' ';
        rightTag = p - tag;
        q -= tag;
        for (size_t k = 0; k < tag; ++k)
            q[k] = asciiUpper(s[rightTag + k]);
        match.start = skipBracketBack(s, rightTag, '(', '[');
        p = skipBracketBack(s, match.start, ')', ']');
    }
    match.text = string_view(q, size_t(end - q));
    return match;
}

// ---- Clean-up of the remaining name ----------------------------------------

// [\s\-\|:]
inline bool isEdgeChar(char32_t c)
{
    return c == '-' || c == '|' || c == ':' || utf8::isWhitespace(c);
}

// Steps 4 and 5 of parseName: whitespace runs become one space, then
// ^[\s\-\|:]+|[\s\-\|:]+$ is removed. Removing the edge characters first and
// collapsing afterwards gives the same text (a collapsed run is a space, an
// edge character itself). Returns a view of s when nothing needs collapsing.
string_view cleanUp(string_view s, std::string& out)
{
    size_t begin = 0;
    while (begin < s.size()) {
        const unsigned char b = byteAt(s, begin);
        if (b == '-' || b == '|' || b == ':') {
            ++begin;
            continue;
        }
        const size_t width = whitespaceAt(s, begin);
        if (width == 0)
            break;
        begin += width;
    }
    size_t end = s.size();
    while (end > begin) {
        size_t k = end;
        if (!isEdgeChar(previous(s, k)))
            break;
        end = k;
    }
    s = s.substr(begin, end - begin);

    // Find the first whitespace that is not a single space. Bytes that
    // cannot start a whitespace character are passed one by one: whitespace
    // starts at a lead byte, and decoding never skips a lead byte.
    size_t firstRun = npos;
    bool afterSpace = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char b = byteAt(s, i);
        const std::uint8_t cls = classOf(b);
        if (b == ' ') {
            if (afterSpace) {
                firstRun = i - 1;
                break;
            }
            afterSpace = true;
            continue;
        }
        if ((cls & AsciiSpace) || ((cls & WhitespaceLead) && whitespaceAt(s, i) != 0)) {
            firstRun = afterSpace ? i - 1 : i;
            break;
        }
        afterSpace = false;
    }
    if (firstRun == npos)
        return s;

    out.assign(s.substr(0, firstRun));
    bool inRun = false;
    for (size_t i = firstRun; i < s.size();) {
        const size_t width = whitespaceAt(s, i);
        if (width != 0) {
            if (!inRun)
                out.push_back(' ');
            inRun = true;
            i += width;
        } else {
            out.push_back(s[i]);
            inRun = false;
            ++i;
        }
    }
    return out;
}

// ---- A word-at-a-time look at ASCII text ---------------------------------

// What parseName needs to know about the rest of a name to take the short
// way: plain ASCII with single spaces as its only whitespace, and which
// letter cases it holds. Reads 8 bytes at a time (bit tricks from "Bit
// Twiddling Hacks"; every test below is exact as a yes/no answer).
struct AsciiShape {
    // No byte below 0x20, no lead byte of a non-ASCII whitespace character
    // (so no whitespace but ' ') and no two spaces in a row.
    bool plain = false;
    bool ascii = false; // no byte above 0x7F
    bool lower = false; // some a-z
    bool upper = false; // some A-Z
};

constexpr std::uint64_t Ones = 0x0101010101010101ULL;
constexpr std::uint64_t Highs = 0x8080808080808080ULL;

// The high bit of every byte equal to b.
constexpr std::uint64_t equalBits(std::uint64_t x, unsigned char b)
{
    const std::uint64_t y = x ^ (Ones * b);
    return ~(((y & ~Highs) + ~Highs) | y | ~Highs);
}

inline std::uint64_t load64(const char* p)
{
    std::uint64_t x;
    std::memcpy(&x, p, 8);
    if constexpr (std::endian::native == std::endian::big)
        x = __builtin_bswap64(x);
    return x;
}

inline std::uint64_t load32(const char* p)
{
    std::uint32_t x;
    std::memcpy(&x, p, 4);
    if constexpr (std::endian::native == std::endian::big)
        x = __builtin_bswap32(x);
    return x;
}

// The high bits of the bytes b with m < b < n (m <= 127, n <= 128).
constexpr std::uint64_t betweenBits(std::uint64_t x, std::uint64_t m, std::uint64_t n)
{
    return (Ones * (127 + n) - (x & Ones * 127)) & ~x & ((x & Ones * 127) + Ones * (127 - m)) & Highs;
}

// Calls look(word) for words of 8 bytes covering s: whole words, then one
// that overlaps the last whole word; a short text is put together from two
// 4-byte loads or padded with '0' bytes. Words may therefore repeat bytes or
// put bytes side by side that are not neighbours in s.
template <typename Look> [[gnu::always_inline]] inline void forEachWord(string_view s, Look&& look)
{
    const size_t n = s.size();
    if (n >= 8) {
        size_t i = 0;
        for (; i + 8 <= n; i += 8)
            look(load64(s.data() + i), i);
        if (i < n)
            look(load64(s.data() + n - 8), n - 8);
    } else if (n >= 4) {
        look(load32(s.data()) | (load32(s.data() + n - 4) << 32), 0);
    } else if (n > 0) {
        std::uint64_t x = Ones * '0';
        for (size_t k = 0; k < n; ++k)
            x = (x & ~(std::uint64_t(0xFF) << (8 * k))) | (std::uint64_t(byteAt(s, k)) << (8 * k));
        look(x, 0);
    }
}

AsciiShape asciiShape(string_view s)
{
    std::uint64_t high = 0;
    std::uint64_t control = 0;
    std::uint64_t lower = 0;
    std::uint64_t upper = 0;
    // Two spaces side by side; a false one only sends a name the long way.
    std::uint64_t doubleSpace = 0;
    std::uint64_t whitespaceLead = 0;
    forEachWord(
        s, [&](std::uint64_t x, size_t at) __attribute__((always_inline)) {
            const std::uint64_t highBits = x & Highs;
            high |= highBits;
            control |= (x - Ones * 0x20) & ~x & Highs; // bytes below 0x20
            lower |= betweenBits(x, 'a' - 1, 'z' + 1);
            upper |= betweenBits(x, 'A' - 1, 'Z' + 1);
            const std::uint64_t spaces = equalBits(x, ' ');
            doubleSpace |= spaces & (spaces >> 8);
            if (at > 0 && s[at - 1] == ' ' && s[at] == ' ')
                doubleSpace |= 1;
            if (highBits != 0)
                whitespaceLead |= equalBits(x, 0xC2) | equalBits(x, 0xE1) | equalBits(x, 0xE2)
                    | equalBits(x, 0xE3) | equalBits(x, 0xEF);
        });
    return { (control | doubleSpace | whitespaceLead) == 0, high == 0, lower != 0, upper != 0 };
}

// Folds `s` into out[0, s.size()) when folding only lower-cases it: nothing
// but ASCII letters, digits and single spaces, no space at either end.
// Returns false (out then holds garbage) otherwise.
bool foldByLowerCasing(string_view s, char* out)
{
    if (s.empty() || s.front() == ' ' || s.back() == ' ')
        return false;
    std::uint64_t other = 0;
    std::uint64_t doubleSpace = 0;
    forEachWord(
        s, [&](std::uint64_t x, size_t at) __attribute__((always_inline)) {
            const std::uint64_t spaces = equalBits(x, ' ');
            const std::uint64_t upper = betweenBits(x, 'A' - 1, 'Z' + 1);
            const std::uint64_t alphanumeric
                = betweenBits(x, '0' - 1, '9' + 1) | upper | betweenBits(x, 'a' - 1, 'z' + 1);
            other |= ~(spaces | alphanumeric) & Highs;
            doubleSpace |= spaces & (spaces >> 8);
            if (at > 0 && s[at - 1] == ' ' && s[at] == ' ')
                doubleSpace |= 1;
            // 0x80 >> 2 is the case bit: A-Z become a-z. Words of a short text
            // are put together, so bytes go back one by one there.
            const std::uint64_t lowered = x | (upper >> 2);
            if (s.size() >= 8) {
                std::uint64_t bytes = lowered;
                if constexpr (std::endian::native == std::endian::big)
                    bytes = __builtin_bswap64(bytes);
                std::memcpy(out + at, &bytes, 8);
            } else if (s.size() >= 4) {
                for (size_t k = 0; k < 4; ++k) {
                    out[k] = char(lowered >> (8 * k));
                    out[s.size() - 4 + k] = char(lowered >> (8 * (k + 4)));
                }
            } else {
                for (size_t k = 0; k < s.size(); ++k)
                    out[k] = char(lowered >> (8 * k));
            }
        });
    return (other | doubleSpace) == 0;
}

// ---- Year ----------------------------------------------------------------------
//
// [\s\-\(\[]*((?:19|20)\d{2})[\)\]]?\s*$
//
// The four digits must be followed only by an optional closing bracket and
// whitespace, so they are the four characters before the trailing whitespace
// and bracket; the first match starts where the run of [\s\-\(\[] before them
// starts.
size_t yearStart(string_view s, int& year)
{
    size_t e = s.size();
    while (e > 0) {
        size_t k = e;
        if (!utf8::isWhitespace(previous(s, k)))
            break;
        e = k;
    }
    if (e > 0 && (s[e - 1] == ')' || s[e - 1] == ']'))
        --e;
    if (e < 4)
        return npos;
    const size_t d = e - 4;
    for (size_t k = d; k < e; ++k) {
        if (!isAsciiDigit(byteAt(s, k)))
            return npos;
    }
    if (!((s[d] == '1' && s[d + 1] == '9') || (s[d] == '2' && s[d + 1] == '0')))
        return npos;
    size_t start = d;
    while (start > 0) {
        size_t k = start;
        const char32_t c = previous(s, k);
        if (!(utf8::isWhitespace(c) || c == '-' || c == '(' || c == '['))
            break;
        start = k;
    }
    year = (s[d] - '0') * 1000 + (s[d + 1] - '0') * 100 + (s[d + 2] - '0') * 10 + (s[d + 3] - '0');
    return start;
}

// ---- Separator -------------------------------------------------------------------
//
// ^\s*([#=\-\*~_•|]{3,}).*\1?\s*$|^\s*[#=\-\*~_•]{3,}
//
// Second alternative: three marks other than "|" after the leading whitespace.
// First alternative: a run of at least three marks; ".*" then reaches the
// first line terminator (or the end), "\1?" can add nothing ".*" could not,
// and "\s*$" needs whitespace only from there to the end.
bool isMark(char32_t c, bool withPipe)
{
    switch (c) {
    case '#':
    case '=':
    case '-':
    case '*':
    case '~':
    case '_':
    case 0x2022:
        return true;
    case '|':
        return withPipe;
    default:
        return false;
    }
}

// ---- Adult -------------------------------------------------------------------------
//
// \b(xxx|adult|18\s*\+|\+\s*18|yetiskin|erotik|porn)     case-insensitive
//
// Every alternative starts with an ASCII character, and bytes of non-ASCII
// characters are never word characters, so the scan can go byte by byte.
bool adultMatch(string_view s)
{
    const size_t n = s.size();
    for (size_t i = 0; i < n; ++i) {
        const char b = asciiLower(s[i]);
        const bool wordBefore = i > 0 && isWordChar(byteAt(s, i - 1));
        switch (b) {
        case 'x':
            if (!wordBefore && startsWithTag(s, i, "xxx"))
                return true;
            break;
        case 'a':
            if (!wordBefore && startsWithTag(s, i, "adult"))
                return true;
            break;
        case 'y':
            if (!wordBefore && startsWithTag(s, i, "yetiskin"))
                return true;
            break;
        case 'e':
            if (!wordBefore && startsWithTag(s, i, "erotik"))
                return true;
            break;
        case 'p':
            if (!wordBefore && startsWithTag(s, i, "porn"))
                return true;
            break;
        case '1':
            if (!wordBefore && i + 1 < n && s[i + 1] == '8') {
                const size_t j = skipWhitespace(s, i + 2);
                if (j < n && s[j] == '+')
                    return true;
            }
            break;
        case '+':
            // "+" is not a word character: the boundary needs one before it.
            if (wordBefore) {
                const size_t j = skipWhitespace(s, i + 1);
                if (j + 1 < n && s[j] == '1' && s[j + 1] == '8')
                    return true;
            }
            break;
        default:
            break;
        }
    }
    return false;
}

// ---- Folding -------------------------------------------------------------------------

// The 50 entries of the folding table.
struct FoldEntry {
    char32_t from;
    const char* to;
};
constexpr FoldEntry FoldTable[] = {
    { 0x130, "i" },
    { 'I', "i" },
    { 0x131, "i" },
    { 0xCE, "i" },
    { 0xEE, "i" },
    { 0xCD, "i" },
    { 0xED, "i" },
    { 0x15E, "s" },
    { 0x15F, "s" },
    { 0x11E, "g" },
    { 0x11F, "g" },
    { 0xDC, "u" },
    { 0xFC, "u" },
    { 0xDB, "u" },
    { 0xFB, "u" },
    { 0xDA, "u" },
    { 0xFA, "u" },
    { 0xD9, "u" },
    { 0xF9, "u" },
    { 0xD6, "o" },
    { 0xF6, "o" },
    { 0xD3, "o" },
    { 0xF3, "o" },
    { 0xD2, "o" },
    { 0xF2, "o" },
    { 0xC7, "c" },
    { 0xE7, "c" },
    { 0xC2, "a" },
    { 0xE2, "a" },
    { 0xC4, "a" },
    { 0xE4, "a" },
    { 0xC0, "a" },
    { 0xE0, "a" },
    { 0xC1, "a" },
    { 0xE1, "a" },
    { 0xC3, "a" },
    { 0xE3, "a" },
    { 0xC9, "e" },
    { 0xE9, "e" },
    { 0xC8, "e" },
    { 0xE8, "e" },
    { 0xCA, "e" },
    { 0xEA, "e" },
    { 0xCB, "e" },
    { 0xEB, "e" },
    { 0x18F, "e" },
    { 0x259, "e" },
    { 0xD1, "n" },
    { 0xF1, "n" },
    { 0xDF, "ss" },
};
static_assert(std::size(FoldTable) == 50);

// Folded form of U+0000..U+025F as ASCII: a letter or digit, 'S' for "ss",
// 0 for a character that folds to nothing ASCII. Built from the folding table
// and the default lower-casing; the only other code point whose lower-casing
// is ASCII is U+212A KELVIN SIGN (test_naming checks all of them).
constexpr std::array<char, 0x260> makeFoldMap()
{
    std::array<char, 0x260> map {};
    for (char32_t c = 0; c < 0x80; ++c) {
        if (isAsciiDigit(c) || isAsciiLower(c))
            map[c] = char(c);
        else if (isAsciiUpper(c))
            map[c] = asciiLower(char(c));
    }
    for (const FoldEntry& entry : FoldTable)
        map[entry.from] = entry.to[1] != 0 ? 'S' : entry.to[0];
    return map;
}
constexpr std::array<char, 0x260> FoldMap = makeFoldMap();
constexpr char32_t KelvinSign = 0x212A;

// ---- QString bridges -------------------------------------------------------------------

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string toUtf8(const QString& text)
{
    std::string out;
    out.reserve(size_t(text.size()) + 8);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x80) {
            out.push_back(char(u));
        } else if (QChar::isHighSurrogate(u) && i + 1 < n
            && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            utf8::append(out, QChar::surrogateToUcs4(u, text.at(i + 1).unicode()));
            ++i;
        } else {
            utf8::append(out, QChar::isSurrogate(u) ? utf8::Replacement : char32_t(u));
        }
    }
    return out;
}

// UTF-8 to UTF-16 keeping a leading U+FEFF (QString::fromUtf8 drops it as a
// byte-order mark).
QString fromUtf8(string_view text)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        return decoder.decode(QByteArrayView(text.data(), qsizetype(text.size())));
    }
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::optional<QString> optionalFromUtf8(string_view text)
{
    return text.empty() ? std::nullopt : std::optional<QString>(fromUtf8(text));
}

std::string& adultBuffer()
{
    thread_local std::string buffer;
    return buffer;
}

} // namespace

// ---- UTF-8 forms ---------------------------------------------------------------------------

std::string_view smartCaseUtf8(std::string_view text, std::string& out)
{
    // Steps 1 and 2: some letter, and every letter kept by upperTr (which
    // changes "i" and "ı" and otherwise upper-cases by default).
    std::uint8_t seen = 0; // classes of the ASCII bytes
    bool hasLetter = false; // a non-ASCII letter
    bool turkish = false;
    bool ascii = true;
    for (size_t i = 0; i < text.size();) {
        const unsigned char b = byteAt(text, i);
        if (b < 0x80) {
            ++i;
            const std::uint8_t cls = classOf(b);
            if (cls & Lower)
                return text;
            seen |= cls;
            continue;
        }
        ascii = false;
        const char32_t c = next(text, i);
        if (c == CapitalDottedI) {
            turkish = true;
            hasLetter = true;
        } else if (isLetter(c)) {
            if (c == SmallDotlessI || !upperKeeps(c))
                return text;
            hasLetter = true;
        }
    }
    if (!hasLetter && !(seen & Upper))
        return text;
    if (ascii)
        return smartCaseAscii(text, out);

    char* const begin = room(out, lowerRoom(text.size()));
    char* p = begin;
    bool changed = false;
    size_t start = 0;
    while (true) {
        size_t end = text.find(' ', start);
        if (end == npos)
            end = text.size();
        p = putSmartWord(p, text.substr(start, end - start), turkish, changed);
        if (end == text.size())
            break;
        *p++ = ' ';
        start = end + 1;
    }
    return changed ? string_view(begin, size_t(p - begin)) : text;
}

void upperTrUtf8(std::string_view text, std::string& out)
{
    for (size_t i = 0; i < text.size();) {
        const char32_t c = next(text, i);
        if (c == 'i')
            out.append("\xC4\xB0"); // İ
        else if (c == SmallDotlessI)
            out.push_back('I');
        else
            appendUpper(out, c);
    }
}

void lowerTrUtf8(std::string_view text, std::string& out)
{
    appendLower(out, text, true);
}

ParsedNameUtf8 parseNameUtf8(std::string_view raw, bool stripQuality, NameScratch& scratch)
{
    const string_view trimmed = utf8::trim(raw);
    string_view text = trimmed;

    ParsedNameUtf8 result;
    string_view letters;
    size_t end = 0;
    if (matchPrefix(text, letters, end) && end < text.size()
        && std::all_of(letters.begin(), letters.end(), [](char c) { return isAsciiUpper(c); })) {
        result.prefix = letters;
        text = text.substr(end);
    }

    if (stripQuality) {
        const QualityMatch match = qualityMatch(text, scratch.quality);
        if (match.start != npos && match.start > 0) {
            result.quality = match.text;
            text = text.substr(0, match.start);
        }
    }

    // The short way when the only whitespace is single spaces: nothing to
    // collapse, edges of " -|:" only, and the ASCII letter cases known from
    // one look at the text (the edges hold no letters). A lower-case ASCII
    // letter alone means the name is not all capitals.
    const AsciiShape shape = asciiShape(text);
    if (shape.plain) {
        size_t begin = 0;
        size_t end = text.size();
        auto isEdge = [](char c) { return c == ' ' || c == '-' || c == '|' || c == ':'; };
        while (begin < end && isEdge(text[begin]))
            ++begin;
        while (end > begin && isEdge(text[end - 1]))
            --end;
        if (end > begin) {
            text = text.substr(begin, end - begin);
            if (shape.lower || (shape.ascii && !shape.upper))
                result.name = text;
            else if (shape.ascii)
                result.name = smartCaseAscii(text, scratch.name);
            else
                result.name = smartCaseUtf8(text, scratch.name);
            return result;
        }
    }

    text = cleanUp(text, scratch.work);
    if (text.empty())
        text = trimmed;
    result.name = smartCaseUtf8(text, scratch.name);
    return result;
}

TitleUtf8 parseTitleUtf8(std::string_view raw, NameScratch& scratch)
{
    const ParsedNameUtf8 parsed = parseNameUtf8(raw, true, scratch);
    TitleUtf8 title { parsed.name, 0, parsed.quality };
    int year = 0;
    const size_t start = yearStart(parsed.name, year);
    if (start != npos && start > 0) {
        title.name = utf8::trim(parsed.name.substr(0, start));
        title.year = year;
    }
    return title;
}

std::size_t foldForSearchUtf8(std::string_view text, char* out)
{
    if (foldByLowerCasing(text, out))
        return text.size();

    // Every folded letter or digit comes from at least one byte, "ss" from
    // the two of "ß", and a space only ever precedes a letter or digit: the
    // result needs at most two bytes per input byte.
    char* const begin = out;
    char* p = begin;
    bool afterSpace = true; // at the start or after a space
    for (size_t i = 0; i < text.size();) {
        const unsigned char b = byteAt(text, i);
        char folded;
        if (b < 0x80) {
            ++i;
            folded = FoldMap[b];
        } else {
            const char32_t c = next(text, i);
            folded = c < FoldMap.size() ? FoldMap[c] : c == KelvinSign ? 'k' : 0;
        }
        if (folded == 'S') {
            *p++ = 's';
            *p++ = 's';
            afterSpace = false;
            continue;
        }
        // One space for a run of other characters, none at the start (one
        // at the end is dropped below); written without branching on them.
        const bool other = folded == 0;
        *p = other ? ' ' : folded;
        p += !(other && afterSpace);
        afterSpace = other;
    }
    if (p != begin && p[-1] == ' ')
        --p;
    return size_t(p - begin);
}

void foldForSearchUtf8(std::string_view text, std::string& out)
{
    const size_t base = out.size();
    out.resize(base + 2 * text.size());
    out.resize(base + foldForSearchUtf8(text, out.data() + base));
}

bool isSeparatorNameUtf8(std::string_view text)
{
    // Both alternatives need a mark right after the leading whitespace: a
    // first byte that is neither (nor the lead byte of a non-ASCII one) rules
    // out a separator.
    if (!text.empty()) {
        const unsigned char b = byteAt(text, 0);
        if (b < 0x80 && !isAsciiWhitespace(b) && !isMark(b, true))
            return false;
    }
    const size_t n = text.size();
    const size_t first = skipWhitespace(text, 0);
    size_t i = first;
    int marks = 0;
    while (i < n && marks < 3) {
        size_t k = i;
        if (!isMark(next(text, k), false))
            break;
        i = k;
        ++marks;
    }
    if (marks >= 3)
        return true;

    i = first;
    marks = 0;
    while (i < n) {
        size_t k = i;
        if (!isMark(next(text, k), true))
            break;
        i = k;
        ++marks;
    }
    if (marks < 3)
        return false;
    while (i < n) {
        if (isLineTerminator(next(text, i)))
            return skipWhitespace(text, i) == n;
    }
    return true;
}

bool looksAdultUtf8(std::string_view text)
{
    if (adultMatch(text))
        return true;
    std::string& folded = adultBuffer();
    folded.clear();
    foldForSearchUtf8(text, folded);
    return adultMatch(folded);
}

// ---- QString forms ---------------------------------------------------------------------------

ParsedName parseName(const QString& raw, bool stripQuality)
{
    const std::string bytes = toUtf8(raw);
    NameScratch scratch;
    const ParsedNameUtf8 parsed = parseNameUtf8(bytes, stripQuality, scratch);
    return { fromUtf8(parsed.name), optionalFromUtf8(parsed.prefix), optionalFromUtf8(parsed.quality) };
}

Title Title::parse(const QString& raw)
{
    const std::string bytes = toUtf8(raw);
    NameScratch scratch;
    const TitleUtf8 title = parseTitleUtf8(bytes, scratch);
    return { fromUtf8(title.name), title.year != 0 ? std::optional<int>(title.year) : std::nullopt,
        optionalFromUtf8(title.quality) };
}

QString smartCase(const QString& text)
{
    const std::string bytes = toUtf8(text);
    std::string out;
    return fromUtf8(smartCaseUtf8(bytes, out));
}

QString upperTr(const QString& text)
{
    std::string out;
    upperTrUtf8(toUtf8(text), out);
    return fromUtf8(out);
}

QString lowerTr(const QString& text)
{
    std::string out;
    lowerTrUtf8(toUtf8(text), out);
    return fromUtf8(out);
}

bool isSeparatorName(const QString& text)
{
    return isSeparatorNameUtf8(toUtf8(text));
}

bool looksAdult(const QString& text)
{
    return looksAdultUtf8(toUtf8(text));
}

QString foldForSearch(const QString& text)
{
    std::string out;
    foldForSearchUtf8(toUtf8(text), out);
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

} // namespace orvia
