#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace orvia {

// Images larger than this many pixels are refused before decoding: a small
// compressed body can unpack into gigabytes, and most decoders (PNG among
// them) unpack the whole picture before scaling it down.
inline constexpr qint64 MaxLogoPixels = qint64(4096) * 4096;
// The side of the box a logo is fitted into when the caller asks for no size.
inline constexpr int DefaultLogoSide = 256;

// The picture of an image file's bytes, scaled while decoding to fit inside
// box (keeping its proportions; small pictures grow to the box), in a format
// the scene graph uploads without converting. An invalid or empty box means
// the picture's own size, at most DefaultLogoSide on either side. Raises
// FormatError for bytes that are no image the platform can read and for
// pictures past MaxLogoPixels. Any thread: it touches nothing shared.
QImage decodeLogo(const QByteArray& bytes, QSize box);

} // namespace orvia
