#include "core/logo_palette.h"

namespace orvia {

std::uint32_t stableTextHash(QStringView text)
{
    constexpr std::uint32_t offsetBasis = 2166136261U;
    constexpr std::uint32_t prime = 16777619U;
    std::uint32_t hash = offsetBasis;
    for (const QChar unit : text) {
        hash ^= unit.unicode();
        hash *= prime;
    }
    // FNV's low bits depend only on the low bits of each unit (the prime is
    // 3 modulo 8), and the palette index is taken from the low bits: the
    // MurmurHash3 finaliser spreads every bit over all of them.
    hash ^= hash >> 16;
    hash *= 0x85EBCA6BU;
    hash ^= hash >> 13;
    hash *= 0xC2B2AE35U;
    hash ^= hash >> 16;
    return hash;
}

int logoPaletteIndex(QStringView displayName)
{
    return int(stableTextHash(displayName) % LogoPalette.size());
}

std::uint32_t logoPaletteColour(QStringView displayName)
{
    return LogoPalette.at(std::size_t(logoPaletteIndex(displayName)));
}

} // namespace orvia
