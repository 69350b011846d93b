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
