#pragma once

// Byte masks of 32-byte blocks for the M3U line scan: bit i is set where byte i
// of the block is a '"' (quotes), a ',' (commas) or a '\n' (newlines). Internal to the parser;
// a header so that a test can hold the portable form against the native one.

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvia::m3u_scan {

struct BlockMasks {
    std::uint32_t quotes = 0;
    std::uint32_t commas = 0;
    std::uint32_t newlines = 0;
    friend bool operator==(BlockMasks, BlockMasks) = default;
};

// GCC/Clang vector extensions: the comparison compiles to SSE2 or NEON, the
// lane-to-bit gathering is plain integer arithmetic.
using Bytes16 = unsigned char __attribute__((vector_size(16)));

[[gnu::always_inline]] inline std::uint32_t gatherBits(Bytes16 matches)
{
    constexpr Bytes16 Weights = { 1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128 };
    const Bytes16 bits = matches & Weights;
    std::uint64_t low;
    std::uint64_t high;
    std::memcpy(&low, &bits, 8);
    std::memcpy(&high, reinterpret_cast<const unsigned char*>(&bits) + 8, 8);
    // Each byte holds one distinct bit, so the sum of the bytes (gathered in
    // the top byte by the multiplication) is their union.
    constexpr std::uint64_t SumBytes = 0x0101010101010101ull;
    return std::uint32_t((low * SumBytes) >> 56) | (std::uint32_t((high * SumBytes) >> 56) << 8);
}

[[gnu::always_inline]] inline BlockMasks portableMasksAt(const char* p)
{
    Bytes16 low;
    Bytes16 high;
    std::memcpy(&low, p, 16);
    std::memcpy(&high, p + 16, 16);
    return { gatherBits(Bytes16(low == '"')) | (gatherBits(Bytes16(high == '"')) << 16),
        gatherBits(Bytes16(low == ',')) | (gatherBits(Bytes16(high == ',')) << 16),
        gatherBits(Bytes16(low == '\n')) | (gatherBits(Bytes16(high == '\n')) << 16) };
}

[[gnu::always_inline]] inline BlockMasks masksAt(const char* p)
{
#if defined(__SSE2__)
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    auto mask = [](__m128i bytes, char c) {
        return std::uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
    };
    return { mask(low, '"') | (mask(high, '"') << 16), mask(low, ',') | (mask(high, ',') << 16),
        mask(low, '\n') | (mask(high, '\n') << 16) };
#else
    return portableMasksAt(p);
#endif
}

} // namespace orvia::m3u_scan
