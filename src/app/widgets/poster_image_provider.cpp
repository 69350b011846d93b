/*
 * Serves posters to QML in two ways over one shared PosterLoader: one provider requests them
 * asynchronously, the other answers from the loader's cache alone. Both pass requestSize() and
 * ignore the size the Image asks for, so a poster loaded through the first can be found by the
 * second.
 */
#include "widgets/poster_image_provider.h"

#include "core/poster_metrics.h"

#include <QQmlEngine>

namespace orvia {

namespace {

SharedImageLoader<PosterLoader>& shared()
{
    static SharedImageLoader<PosterLoader> loader;
    return loader;
}

} // namespace

PosterImageProvider::PosterImageProvider(PosterLoader* loader)
    : NetworkImageProvider(loader)
{
}

void PosterImageProvider::install(QQmlEngine& engine)
{
    engine.addImageProvider(ProviderId, new PosterImageProvider(sharedLoader()));
    engine.addImageProvider(PosterCacheProvider::ProviderId, new PosterCacheProvider(sharedLoader()));
}

PosterLoader* PosterImageProvider::sharedLoader()
{
    return shared().get();
}

void PosterImageProvider::setSharedLimits(const PosterLoader::Limits& limits)
{
    shared().setLimits(limits);
}

QSize PosterImageProvider::requestSize()
{
    return QSize(PosterDecodeWidth, 0);
}

QSize PosterImageProvider::loadSize(const QSize& /*requested*/) const
{
    return requestSize();
}

PosterCacheProvider::PosterCacheProvider(PosterLoader* loader)
    : QQuickImageProvider(QQuickImageProvider::Image)
    , m_loader(loader)
{
}

QImage PosterCacheProvider::requestImage(const QString& id, QSize* size, const QSize& /*requestedSize*/)
{
    const QImage image
        = m_loader->cached(NetworkImageProvider::addressOf(id), PosterImageProvider::requestSize());
    // The caller may pass no size; a null image reports 0 by 0.
    if (size)
        *size = image.size();
    return image;
}

bool PosterCacheProvider::isCached(const QString& posterUrl)
{
    const QUrl url(posterUrl);
    // The empty test comes first, so an empty address never creates the loader. The key pairs the
    // fully encoded URL with the common request size.
    return !posterUrl.isEmpty()
        && PosterImageProvider::sharedLoader()->cache().contains(
            { url.toString(QUrl::FullyEncoded), PosterImageProvider::requestSize() });
}

} // namespace orvia
