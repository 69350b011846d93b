/*
 * Works out the pixel size a poster is decoded at and the height of the card around it.
 */
#include "core/poster_metrics.h"

#include <algorithm>
#include <cmath>

namespace orvia {

namespace {

constexpr double PosterAspect = 1.5; // height over width
constexpr double PosterTextGap = 8;
constexpr double TitleSize = 13;
constexpr double SubtitleSize = 12;
constexpr double TextLineHeight = 1.35;

} // namespace

QSize posterDecodeSize(QSize natural, QSize /*requested*/)
{
    // Guards the division below.
    if (natural.width() <= 0)
        return natural;
    // A 1000 x 1500 source gives 1500 * 360 / 1000 = 540; a very flat one is held at 1 rather than
    // rounding to 0.
    const double height = double(natural.height()) * PosterDecodeWidth / natural.width();
    return { PosterDecodeWidth, std::max(1, int(std::lround(height))) };
}

double posterCardHeight(double textScale, double width)
{
    return width * PosterAspect + PosterTextGap + TitleSize * textScale * TextLineHeight
        + SubtitleSize * textScale * TextLineHeight;
}

} // namespace orvia
