#include "services/logo_decode.h"

#include "core/errors.h"

#include <QBuffer>
#include <QImageReader>

namespace orvia {

namespace {

QSize fittedSize(QSize natural, QSize box)
{
    if (box.width() <= 0 && box.height() <= 0) {
        if (natural.width() <= DefaultLogoSide && natural.height() <= DefaultLogoSide)
            return natural;
        box = QSize(DefaultLogoSide, DefaultLogoSide);
    }
    // A box with one side given bounds only that side.
    if (box.width() <= 0)
        box.setWidth(INT_MAX / 2);
    if (box.height() <= 0)
        box.setHeight(INT_MAX / 2);
    const QSize fitted = natural.scaled(box, Qt::KeepAspectRatio);
    return fitted.expandedTo(QSize(1, 1));
}

} // namespace

QImage decodeLogo(const QByteArray& bytes, QSize box)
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
    if (qint64(natural.width()) * natural.height() > MaxLogoPixels) {
        throw FormatError(
            QStringLiteral("image of %1×%2 pixels is too large").arg(natural.width()).arg(natural.height()));
    }
    reader.setScaledSize(fittedSize(natural, box));
    QImage image;
    if (!reader.read(&image))
        throw FormatError(QStringLiteral("image could not be decoded: %1").arg(reader.errorString()));
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_RGB32)
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return image;
}

} // namespace orvia
