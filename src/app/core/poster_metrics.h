#pragma once

#include <QSize>

namespace orvia {

// Posters are decoded this many pixels wide whatever their source size: a
// grid of hundreds of them stays small in memory.
inline constexpr int PosterDecodeWidth = 360;

// The size a poster of the natural size is decoded at: PosterDecodeWidth
// wide, its height in proportion. The size asked for plays no part.
QSize posterDecodeSize(QSize natural, QSize requested);

// The height of a poster card of the given width: the 2:3 poster, 8 points
// of space, and a title line of size 13 and a subtitle line of size 12 (both
// after the user's text scale) at a line height of 1.35.
double posterCardHeight(double textScale, double width);

} // namespace orvia
