#pragma once

#include <QStringView>

#include <array>
#include <cstdint>

namespace orvia {

// The colours of a channel's generated logo, as 0xRRGGBB.
inline constexpr std::array<std::uint32_t, 8> LogoPalette { 0x7F1D1D, 0x14532D, 0x1E3A8A, 0x581C87, 0x9A3412,
    0x134E4A, 0x831843, 0x3F3F46 };

// A hash of the text that is the same in every run and on every machine
// (FNV-1a over the UTF-16 code units, then the MurmurHash3 finaliser): qHash
// is seeded per process, and a channel must keep its colour across restarts.
std::uint32_t stableTextHash(QStringView text);

// The palette index of a display name: its stable hash modulo the palette size.
int logoPaletteIndex(QStringView displayName);

// The fallback logo colour of a display name, as 0xRRGGBB.
std::uint32_t logoPaletteColour(QStringView displayName);

} // namespace orvia
