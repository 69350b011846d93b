#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Seeded, deterministic provider data for benchmarks and load tests. The same
// arguments give the same bytes on every platform: the generator uses its own
// random source and range mapping, nothing implementation-defined.
namespace orvia::corpus {

// splitmix64: small, fast and the same everywhere.
class Rng {
public:
    explicit Rng(std::uint64_t seed)
        : m_state(seed)
    {
    }

    std::uint64_t next();
    // Uniform in [0, bound); bound > 0.
    std::uint32_t below(std::uint32_t bound);
    // True with the given chance in percent.
    bool percent(std::uint32_t chance) { return below(100) < chance; }
    template <class T, std::size_t N> const T& pick(const T (&items)[N])
    {
        return items[below(std::uint32_t(N))];
    }

private:
    std::uint64_t m_state;
};

// What a generated M3U list holds, for checking a parser against it.
struct M3uStats {
    int entries = 0; // "#EXTINF" entries written, separator rows included
    int channels = 0; // entries that are channels (not separator rows)
    int separators = 0;
    int groups = 0; // distinct categories the channels fall into
    std::size_t bytes = 0;
};

// An extended M3U playlist of `entries` entries, about 265 bytes each, shaped
// like real provider lists: channels in runs by group, country prefixes in
// their several spellings, quality tags, Turkish letters, all-capitals names,
// separator rows, adult groups, commas inside quoted values, a share of CRLF
// lines, "#EXTGRP:" lines, empty group titles, and the usual attributes.
std::string generateM3u(int entries, std::uint32_t seed, M3uStats* stats = nullptr);

} // namespace orvia::corpus
