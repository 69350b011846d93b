#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace orvia {

// Images larger than this many pixels are refused before decoding: a small
// compressed body can unpack into gigabytes, and most decoders (PNG among
// them) unpack the whole picture before scaling it down.
inline constexpr qint64 MaxImagePixels = qint64(4096) * 4096;

// The size a picture of the natural size is decoded at, given the size the
// caller asked for (possibly invalid or empty). Pure; any thread.
using DecodeSize = QSize (*)(QSize natural, QSize requested);

// The picture of an image file's bytes, scaled while decoding to the size
// the rule gives, in a format the scene graph uploads without converting.
// Raises FormatError for bytes that are no image the platform can read and
// for pictures past MaxImagePixels. Any thread: it touches nothing shared.
QImage decodeImage(const QByteArray& bytes, QSize requested, DecodeSize rule);

} // namespace orvia
