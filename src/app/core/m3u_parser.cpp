#include "m3u_parser.h"

#include "core/decimal.h"
#include "core/naming.h"
#include "core/utf8.h"
#include "m3u_scan.h"

#include <QHash>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

// One pass over the bytes: a block scan with byte masks reads each "#EXTINF"
// line once, finding its end on the way; memchr finds the end of every other
// line. Every text stays a view into the source; per line nothing is allocated.

namespace orvia {

namespace {

constexpr std::string_view DefaultGroup = "Diğer";
constexpr std::string_view ExtInf = "#EXTINF";
constexpr std::string_view ExtGrp = "#EXTGRP:";

// ' ' and \t \n \v \f \r; most bytes are ruled out by the first comparison.
constexpr std::uint64_t AsciiSpaces = (std::uint64_t(1) << ' ') | (std::uint64_t(0x1F) << 0x09);

constexpr bool isAsciiSpace(unsigned char c)
{
    return c <= ' ' && ((AsciiSpaces >> c) & 1) != 0;
}

// Same result as utf8::trim; ASCII ends are handled here, the decoder runs
// only when a non-ASCII byte sits at an end.
[[gnu::always_inline]] inline std::string_view trim(std::string_view s)
{
    while (!s.empty() && isAsciiSpace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && isAsciiSpace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    if (!s.empty()
        && (static_cast<unsigned char>(s.front()) >= 0x80 || static_cast<unsigned char>(s.back()) >= 0x80))
        return utf8::trim(s);
    return s;
}

// Attribute keys: ASCII letters, digits, '_' and '-'.
constexpr std::array<bool, 256> WordChars = [] {
    std::array<bool, 256> table {};
    for (int c = 0; c < 256; ++c)
        table[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
            || c == '-';
    return table;
}();

bool isWordChar(char c)
{
    return WordChars[static_cast<unsigned char>(c)];
}

// A used attribute key (lower-case letters and '-', 8 to 16 bytes) as two
// possibly overlapping 8-byte words, with the bits that fold case.
struct KeyPattern {
    std::size_t size;
    std::uint64_t head, headFold, tail, tailFold;
};

constexpr std::uint64_t packWord(std::string_view bytes, bool foldBits)
{
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        // 0x20 where the key has a letter: OR-ing it folds exactly A-Z onto
        // a-z there, and leaves '-' to match only itself.
        const std::uint64_t byte
            = foldBits ? (bytes[i] == '-' ? 0 : 0x20) : static_cast<unsigned char>(bytes[i]);
        word |= byte << (std::endian::native == std::endian::little ? 8 * i : 8 * (7 - i));
    }
    return word;
}

// Four bytes as loaded from memory; OR-ing "    " (0x20 in every byte) folds
// A-Z onto a-z, and a folded byte equals a lower-case letter only when it was
// that letter in either case.
constexpr std::uint32_t packWord32(std::string_view bytes)
{
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < 4; ++i)
        word |= std::uint32_t(static_cast<unsigned char>(bytes[i]))
            << (std::endian::native == std::endian::little ? 8 * i : 8 * (3 - i));
    return word;
}

constexpr KeyPattern keyPattern(std::string_view key)
{
    const std::string_view tail = key.substr(key.size() - 8);
    return { key.size(), packWord(key, false), packWord(key, true), packWord(tail, false),
        packWord(tail, true) };
}

constexpr KeyPattern TvgName = keyPattern("tvg-name");
constexpr KeyPattern TvgLogo = keyPattern("tvg-logo");
constexpr KeyPattern TvgChno = keyPattern("tvg-chno");
constexpr KeyPattern GroupTitle = keyPattern("group-title");

std::uint64_t loadWord(const char* p)
{
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

bool keyEquals(const char* p, const KeyPattern& key)
{
    return (loadWord(p) | key.headFold) == key.head
        && (loadWord(p + key.size - 8) | key.tailFold) == key.tail;
}

// The attributes the catalogue uses; the others are matched and dropped.
struct Attributes {
    Text groupTitle, tvgChno, tvgName, tvgLogo;
};

// Bit i of the result is the XOR of bits 0..i.
std::uint32_t prefixXor(std::uint32_t x)
{
    x ^= x << 1;
    x ^= x << 2;
    x ^= x << 4;
    x ^= x << 8;
    x ^= x << 16;
    return x;
}

// The matches of ([\w-]+)="([^"]*)", leftmost first, each search resuming
// after the previous match, fed quote by quote: a quote opens a value when
// '=' and at least one word character (not reaching back into the previous
// match) precede it; the next quote closes it.
class AttributeMatcher {
public:
    explicit AttributeMatcher(std::string_view line)
        : m_line(line)
    {
    }

    void quoteAt(std::size_t j)
    {
        if (m_open) {
            if (m_slot)
                *m_slot = Text(m_line.substr(m_valueStart, j - m_valueStart));
            m_open = false;
            m_bound = j + 1;
            return;
        }
        if (j < m_bound + 2 || m_line[j - 1] != '=' || !isWordChar(m_line[j - 2]))
            return;
        m_open = true;
        m_valueStart = j + 1;
        m_slot = slotForKeyEndingAt(j - 1);
    }

    const Attributes& attributes() const { return m_attributes; }

private:
    // The key is the whole run of word characters before `end`, down to the
    // previous match; only runs of exactly a used key's length can be one.
    bool keyIs(std::size_t end, const KeyPattern& key) const
    {
        if (end < m_bound + key.size)
            return false;
        const std::size_t start = end - key.size;
        return (start == m_bound || !isWordChar(m_line[start - 1])) && keyEquals(m_line.data() + start, key);
    }

    // The key's last four letters pick the one candidate worth comparing.
    Text* slotForKeyEndingAt(std::size_t end)
    {
        if (end < m_bound + 8)
            return nullptr;
        std::uint32_t last4;
        std::memcpy(&last4, m_line.data() + end - 4, 4);
        switch (last4 | packWord32("    ")) {
        case packWord32("name"):
            return keyIs(end, TvgName) ? &m_attributes.tvgName : nullptr;
        case packWord32("logo"):
            return keyIs(end, TvgLogo) ? &m_attributes.tvgLogo : nullptr;
        case packWord32("chno"):
            return keyIs(end, TvgChno) ? &m_attributes.tvgChno : nullptr;
        case packWord32("itle"):
            return keyIs(end, GroupTitle) ? &m_attributes.groupTitle : nullptr;
        default:
            return nullptr;
        }
    }

    std::string_view m_line;
    Attributes m_attributes;
    Text* m_slot = nullptr;
    std::size_t m_bound = 0;
    std::size_t m_valueStart = 0;
    bool m_open = false;
};

// One pass over the line in 32-byte blocks: the quote mask feeds the attribute
// matcher and, with the comma mask, finds the last comma outside quotes (a
// comma is outside when the quotes before it are even in number). Blocks may
// read past the line's end up to `readableEnd`; those bytes are masked off.
template <bool WithAttributes>
qsizetype scanLine(std::string_view line, const char* readableEnd, AttributeMatcher* matcher)
{
    const char* p = line.data();
    const std::size_t n = line.size();
    qsizetype lastComma = -1;
    std::uint32_t insideCarry = 0;
    for (std::size_t b = 0; b < n; b += 32) {
        m3u_scan::BlockMasks masks;
        if (std::size_t(readableEnd - (p + b)) >= 32) {
            masks = m3u_scan::masksAt(p + b);
        } else {
            char tail[32] = {};
            std::memcpy(tail, p + b, std::min<std::size_t>(32, n - b));
            masks = m3u_scan::masksAt(tail);
        }
        if (n - b < 32) {
            const std::uint32_t valid = (std::uint32_t(1) << (n - b)) - 1;
            masks.quotes &= valid;
            masks.commas &= valid;
        }
        const std::uint32_t inside = prefixXor(masks.quotes) ^ insideCarry;
        const std::uint32_t outside = masks.commas & ~inside;
        if (outside)
            lastComma = qsizetype(b) + 31 - std::countl_zero(outside);
        // The top bit tells whether the line is inside quotes after this block.
        insideCarry = 0u - (inside >> 31);
        if constexpr (WithAttributes) {
            for (std::uint32_t q = masks.quotes; q; q &= q - 1)
                matcher->quoteAt(b + std::size_t(std::countr_zero(q)));
        }
    }
    return lastComma;
}

// The scan of scanLine for an "#EXTINF" line whose end is not known yet: the
// blocks also find the line's '\n', so the line is read once instead of by
// memchr first. `p` points at the line's '#', `left` bytes are readable from
// there. Returns the line's length up to its '\n' (or `left`) and the last
// comma outside quotes; bytes after the '\n' are masked off.
struct ExtInfScan {
    std::size_t length;
    qsizetype lastComma;
};

ExtInfScan scanToLineEnd(const char* p, std::size_t left, AttributeMatcher& matcher)
{
    qsizetype lastComma = -1;
    std::uint32_t insideCarry = 0;
    for (std::size_t b = 0; b < left; b += 32) {
        m3u_scan::BlockMasks masks;
        std::uint32_t valid = ~0u;
        std::size_t end = left; // the line's end when it is in this block
        bool last = false;
        if (left - b >= 32) {
            masks = m3u_scan::masksAt(p + b);
        } else {
            char tail[32] = {};
            std::memcpy(tail, p + b, left - b);
            masks = m3u_scan::masksAt(tail);
            valid = (std::uint32_t(1) << (left - b)) - 1;
            last = true;
        }
        if (const std::uint32_t newlines = masks.newlines & valid) {
            const int at = std::countr_zero(newlines);
            valid = (std::uint32_t(1) << at) - 1;
            end = b + std::size_t(at);
            last = true;
        }
        masks.quotes &= valid;
        masks.commas &= valid;
        // Most blocks hold no comma: the quote prefix is worked out only
        // where one is, the quote parity carries on either way.
        if (masks.commas) {
            const std::uint32_t inside = prefixXor(masks.quotes) ^ insideCarry;
            const std::uint32_t outside = masks.commas & ~inside;
            if (outside)
                lastComma = qsizetype(b) + 31 - std::countl_zero(outside);
        }
        // Each quote flips the carry: cheaper than a parity without POPCNT.
        for (std::uint32_t q = masks.quotes; q; q &= q - 1) {
            matcher.quoteAt(b + std::size_t(std::countr_zero(q)));
            insideCarry = ~insideCarry;
        }
        if (last)
            return { end, lastComma };
    }
    return { left, lastComma };
}

// Decimal integer with an optional sign and surrounding whitespace.
std::optional<qint64> readInteger(std::string_view text)
{
    return parseDecimalInteger(trim(text));
}

// Cuts to MaxNameBytes without splitting a UTF-8 sequence.
inline Text bounded(Text text)
{
    if (text.size() <= M3uParser::MaxNameBytes)
        return text;
    std::size_t cut = M3uParser::MaxNameBytes;
    const char* p = text.data();
    for (int back = 0; back < 3 && cut > 0 && (static_cast<unsigned char>(p[cut]) & 0xC0) == 0x80; ++back)
        --cut;
    return Text(std::string_view(p, cut));
}

// A separator row starts with whitespace or a mark (one of "#=-*~_|" or
// U+2022): a title whose first byte is ASCII and neither is ruled out here,
// as most are. Non-ASCII first bytes are left to the full test.
constexpr std::array<bool, 256> SeparatorStarts = [] {
    std::array<bool, 256> table {};
    for (int c = 0; c < 256; ++c)
        table[c] = c >= 0x80 || isAsciiSpace(static_cast<unsigned char>(c));
    for (const char c : std::string_view("#=-*~_|"))
        table[static_cast<unsigned char>(c)] = true;
    return table;
}();

inline bool maySeparate(std::string_view title)
{
    return title.empty() || SeparatorStarts[static_cast<unsigned char>(title.front())];
}

class Builder {
public:
    explicit Builder(CatalogData<Channel>& data)
        : m_data(data)
        , m_end(data.source.constData() + data.source.size())
    {
        m_data.items.reserve(
            std::min<std::size_t>(std::size_t(m_data.source.size()) / 256 + 16, EstimateAfter));
        m_groups.reserve(64);
    }

    void line(std::string_view line, std::size_t consumed)
    {
        if (line.front() == '#') {
            if (line.starts_with(ExtInf)) {
                AttributeMatcher matcher(line);
                const qsizetype comma = scanLine<true>(line, m_end, &matcher);
                extInf(line, matcher.attributes(), comma);
            } else if (line.starts_with(ExtGrp))
                m_pendingGroup = Text(trim(line.substr(ExtGrp.size())));
            return;
        }
        stream(line);
        if (m_data.items.size() == EstimateAfter && !m_estimated)
            reserveByEstimate(consumed);
    }

    // An "#EXTINF" line at `p` (after its leading whitespace), `left` bytes
    // readable from there: scanned in one pass that also finds its end.
    // Returns the bytes up to the line's '\n' (or the end).
    std::size_t extInfAt(const char* p, std::size_t left)
    {
        AttributeMatcher matcher(std::string_view(p, left));
        const ExtInfScan scan = scanToLineEnd(p, left, matcher);
        // Trimming leaves the start at the '#'; quotes and commas are never
        // whitespace, so the trimmed end loses none of them.
        extInf(trim(std::string_view(p, scan.length)), matcher.attributes(), scan.lastComma);
        return scan.length;
    }

    // A size estimate far off (a head unlike the rest of the list) leaves
    // a vector up to twice too big; give that memory back.
    void finish()
    {
        std::vector<Channel>& items = m_data.items;
        if (items.capacity() - items.size() > items.size() / 4 + EstimateAfter)
            items.shrink_to_fit();
    }

private:
    // After this many channels the rest of the list is sized from the bytes
    // they took, instead of growing the vector by doubling.
    static constexpr std::size_t EstimateAfter = 512;
    // The estimate's ceiling (about 88 MB of records), above the largest
    // lists seen; longer lists grow by doubling past it.
    static constexpr std::size_t MaxReservedChannels = std::size_t(1) << 19;
    // The shortest channel the source can hold: "#EXTINF\nx\n".
    static constexpr std::size_t MinChannelBytes = 10;

    // An "#EXTINF" line already scanned: its attributes and last comma outside quotes.
    [[gnu::always_inline]] void extInf(std::string_view line, const Attributes& attributes, qsizetype comma)
    {
        m_pending = attributes;
        m_hasPending = true;
        m_pendingTitle = comma < 0 ? Text::absent() : Text(trim(line.substr(std::size_t(comma) + 1)));
        m_pendingGroup = Text::absent();
    }

    void stream(std::string_view url)
    {
        if (!m_hasPending)
            return;
        m_hasPending = false;
        const Attributes& attributes = m_pending; // left alone until the next "#EXTINF"
        const Text title = m_pendingTitle;
        m_pendingTitle = Text::absent();
        if (maySeparate(title.view()) && isSeparatorNameUtf8(title.view()))
            return;

        const auto [categoryIndex, group] = category(bounded(groupOf(attributes)));
        m_data.categories[categoryIndex].addToCount();

        const qint64 position = qint64(m_data.items.size()) + 1;
        // One Fields reused from channel to channel: building a fresh one costs
        // a zero-fill of the whole struct per channel.
        Channel::Fields& fields = m_fields;
        fields.idNumber = position;
        fields.number = attributes.tvgChno.present()
            ? readInteger(attributes.tvgChno.view()).value_or(position)
            : position;
        fields.name = bounded(nameOf(attributes, title, position));
        fields.logo = attributes.tvgLogo.view().starts_with("http") ? attributes.tvgLogo : Text::absent();
        fields.categoryId = group;
        fields.url = Text(url);
        m_data.items.emplace_back(fields, &m_data.pool);
    }

    Text groupOf(const Attributes& attributes)
    {
        if (!attributes.groupTitle.isEmpty())
            return attributes.groupTitle;
        if (m_pendingGroup.present())
            return m_pendingGroup;
        if (!m_defaultGroup.present())
            m_defaultGroup = m_data.pool.store(DefaultGroup);
        return m_defaultGroup;
    }

    Text nameOf(const Attributes& attributes, Text title, qint64 position)
    {
        if (!title.isEmpty())
            return title;
        if (attributes.tvgName.present())
            return attributes.tvgName;
        char buffer[32];
        const int length
            = std::snprintf(buffer, sizeof buffer, "Kanal %lld", static_cast<long long>(position));
        return m_data.pool.store(std::string_view(buffer, std::size_t(length)));
    }

    // The category a group text falls into, and the text every channel of it
    // carries (the first one seen). Providers list a group's channels
    // together, so the previous channel's group is checked before the map.
    std::pair<std::size_t, Text> category(Text group)
    {
        if (m_last.data() && m_last == group.view())
            return { m_lastIndex, m_groupTexts[m_lastIndex] };
        auto it = m_groups.find(group.view());
        if (it == m_groups.end())
            it = m_groups.emplace(group.view(), categoryForNewBytes(group)).first;
        m_last = group.view();
        m_lastIndex = it->second;
        return { m_lastIndex, m_groupTexts[m_lastIndex] };
    }

    // Different invalid UTF-8 bytes can decode to the same text; they share
    // one category so that category ids stay unique.
    std::size_t categoryForNewBytes(Text group)
    {
        const QString text = QString::fromUtf8(group.data(), qsizetype(group.size()));
        const auto known = m_byText.constFind(text);
        if (known != m_byText.cend())
            return *known;
        const std::size_t index = m_data.categories.size();
        m_byText.insert(text, index);
        m_data.categories.emplace_back(text, text);
        m_groupTexts.push_back(group);
        return index;
    }

    void reserveByEstimate(std::size_t consumed)
    {
        m_estimated = true;
        const double perChannel = double(consumed) / double(m_data.items.size());
        const double expected = double(m_data.source.size()) / perChannel;
        // A head unlike the rest (a few short entries, then megabytes of
        // anything else) must not reserve for millions of channels that never
        // come: past the clamp the vector grows as channels really arrive.
        const std::size_t possible = std::size_t(m_data.source.size()) / MinChannelBytes;
        const std::size_t wanted = std::size_t(std::min(expected * 1.1 + 64, double(MaxReservedChannels)));
        m_data.items.reserve(std::min(wanted, possible));
    }

    CatalogData<Channel>& m_data;
    Channel::Fields m_fields; // idKind 'm', no added instant
    const char* m_end; // end of the source bytes: line scans may read up to here
    std::unordered_map<std::string_view, std::size_t> m_groups;
    QHash<QString, std::size_t> m_byText;
    std::vector<Text> m_groupTexts; // by category index
    std::string_view m_last;
    std::size_t m_lastIndex = 0;
    Attributes m_pending;
    Text m_pendingTitle;
    Text m_pendingGroup;
    Text m_defaultGroup;
    bool m_hasPending = false;
    bool m_estimated = false;
};

} // namespace

qsizetype M3uParser::lastCommaOutsideQuotes(std::string_view line)
{
    return scanLine<false>(line, line.data() + line.size(), nullptr);
}

Catalog<Channel> M3uParser::parse(QByteArray utf8)
{
    auto data = std::make_shared<CatalogData<Channel>>();
    data->source = std::move(utf8);
    const char* p = data->source.constData();
    const std::size_t n = std::size_t(data->source.size());

    // Splitting at '\n' and trimming is the same as splitting at "\r?\n":
    // a '\r' before the '\n' is whitespace at the end of the line.
    Builder builder(*data);
    std::size_t pos = 0;
    while (pos < n) {
        // The first character of the line after blanks other than '\n'.
        std::size_t first = pos;
        while (first < n && p[first] != '\n' && isAsciiSpace(static_cast<unsigned char>(p[first])))
            ++first;
        if (n - first >= ExtInf.size() && std::memcmp(p + first, ExtInf.data(), ExtInf.size()) == 0) {
            pos = first + builder.extInfAt(p + first, n - first) + 1;
            continue;
        }
        const void* newline = std::memchr(p + pos, '\n', n - pos);
        const std::size_t end = newline ? std::size_t(static_cast<const char*>(newline) - p) : n;
        const std::string_view line = trim(std::string_view(p + pos, end - pos));
        pos = end + 1;
        if (!line.empty())
            builder.line(line, pos);
    }
    builder.finish();
    return Catalog<Channel>(std::move(data));
}

} // namespace orvia
