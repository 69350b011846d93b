#pragma once

#include <QSize>

namespace orvia {

// The side of the box a logo is fitted into when the caller asks for no size.
inline constexpr int DefaultLogoSide = 256;

// The size a logo is decoded at: fitted inside the box (keeping its
// proportions; small pictures grow to the box, a box with one side given
// bounds only that side). An invalid or empty box means the picture's own
// size, at most DefaultLogoSide on either side. The logos' DecodeSize rule
// (services/image_decode); pure, any thread.
QSize logoDecodeSize(QSize natural, QSize box);

} // namespace orvia
