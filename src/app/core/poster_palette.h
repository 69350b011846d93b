#pragma once

#include <QStringView>

#include <array>
#include <cstdint>

namespace orvia {

// The colours of a poster's generated placeholder, as 0xRRGGBB.
inline constexpr std::array<std::uint32_t, 8> PosterPalette { 0x3B2A4F, 0x1F3B4D, 0x4A2B2B, 0x243B2E,
    0x3D3420, 0x2B2F4A, 0x452238, 0x2E3A3A };

// The palette index of a title: its stable hash (the logos' stableTextHash,
// the same in every run) modulo the palette size.
int posterTintIndex(QStringView title);

// The placeholder's colour for a title, as 0xRRGGBB: where its gradient starts.
std::uint32_t tintFor(QStringView title);

// Where the gradient ends: the colour mixed 55 % towards black.
std::uint32_t tintEnd(std::uint32_t tint);

} // namespace orvia
