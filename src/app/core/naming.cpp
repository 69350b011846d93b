#include "naming.h"

#include "unicode_case.h"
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
using unicode::isCased;
using unicode::isCaseIgnorable;
using unicode::SpecialUpper;
using unicode::specialUpper;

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

// ---- Case facts ------------------------------------------------------------
//
// The tables QChar leaves out are in unicode_case.cpp.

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
