/*
 * Answers the poster elements by forwarding to the palette, the card metrics and the two poster
 * providers. The methods that take an address trim it first, so the cache test and both image
 * sources agree on which poster is meant.
 */
#include "widgets/poster_style.h"

#include "core/poster_metrics.h"
#include "core/poster_palette.h"
#include "widgets/poster_image_provider.h"

namespace orvia {

PosterStyle::PosterStyle(QObject* parent)
    : QObject(parent)
{
}

QColor PosterStyle::tint(const QString& title) const
{
    return QColor::fromRgb(QRgb(tintFor(title)));
}

QColor PosterStyle::tintEnd(const QString& title) const
{
    // The qualifier is needed: inside the class, the plain name finds this method instead of the
    // palette function.
    return QColor::fromRgb(QRgb(orvia::tintEnd(tintFor(title))));
}

QUrl PosterStyle::imageSource(const QString& posterUrl) const
{
    return PosterImageProvider::sourceFor(posterUrl.trimmed());
}

bool PosterStyle::isCached(const QString& posterUrl) const
{
    return PosterCacheProvider::isCached(posterUrl.trimmed());
}

QUrl PosterStyle::cachedSource(const QString& posterUrl) const
{
    return PosterCacheProvider::sourceFor(posterUrl.trimmed());
}

double PosterStyle::cardHeight(double textScale, double width) const
{
    return posterCardHeight(textScale, width);
}

} // namespace orvia
