/*
 * Reads the size from the header first, lets the rule choose the decode size, and unpacks pixels
 * last, so oversized input raises FormatError before any costly work.
 */
#include "services/image_decode.h"

#include "core/errors.h"

#include <QBuffer>
#include <QImageReader>

namespace orvia {

QImage decodeImage(const QByteArray& bytes, QSize requested, DecodeSize rule)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QSize natural = reader.size();
    if (!natural.isValid() || natural.isEmpty())
        throw FormatError(QStringLiteral("not an image: %1").arg(reader.errorString()));
    // Widened to 64 bits before multiplying, as 65536 × 65536 overflows an int; exactly 4096 ×
    // 4096 still passes.
    if (qint64(natural.width()) * natural.height() > MaxImagePixels) {
        throw FormatError(
            QStringLiteral("image of %1×%2 pixels is too large").arg(natural.width()).arg(natural.height()));
    }
    // Lifts a side the rule rounded down to nothing: 0 × 40 becomes 1 × 40.
    reader.setScaledSize(rule(natural, requested).expandedTo(QSize(1, 1)));
    QImage image;
    if (!reader.read(&image))
        throw FormatError(QStringLiteral("image could not be decoded: %1").arg(reader.errorString()));
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_RGB32)
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return image;
}

} // namespace orvia
