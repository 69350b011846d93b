/*
 * Turns a channel's name into a fallback colour and its logo address into an image URL.
 */
#include "widgets/logo_style.h"

#include "core/logo_palette.h"
#include "widgets/logo_image_provider.h"

namespace orvia {

LogoStyle::LogoStyle(QObject* parent)
    : QObject(parent)
{
}

QColor LogoStyle::fallbackColor(const QString& displayName) const
{
    return QColor::fromRgb(QRgb(logoPaletteColour(displayName)));
}

QUrl LogoStyle::imageSource(const QString& logoUrl) const
{
    // An address of blanks alone trims to empty and yields an empty URL.
    return LogoImageProvider::sourceFor(logoUrl.trimmed());
}

} // namespace orvia
