/*
 * Derives both gradient colours from the title alone, so equal titles get equal placeholders.
 */
#include "core/poster_palette.h"

#include "core/logo_palette.h"

#include <cmath>

namespace orvia {

namespace {

constexpr double ShareOfBlack = 0.55;

std::uint32_t darkened(std::uint32_t channel)
{
    // 0x3B is 59, and 59 * 0.45 = 26.55 rounds to 27. A channel of 255 gives 115, so results fit
    // the eight bits that tintEnd shifts them into.
    return std::uint32_t(std::lround(double(channel) * (1.0 - ShareOfBlack)));
}

} // namespace

int posterTintIndex(QStringView title)
{
    return int(stableTextHash(title) % PosterPalette.size());
}

std::uint32_t tintFor(QStringView title)
{
    return PosterPalette.at(std::size_t(posterTintIndex(title)));
}

std::uint32_t tintEnd(std::uint32_t tint)
{
    const std::uint32_t red = darkened((tint >> 16) & 0xFF);
    const std::uint32_t green = darkened((tint >> 8) & 0xFF);
    const std::uint32_t blue = darkened(tint & 0xFF);
    return (red << 16) | (green << 8) | blue;
}

} // namespace orvia
