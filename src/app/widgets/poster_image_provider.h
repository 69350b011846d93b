#pragma once

#include "services/poster_loader.h"
#include "widgets/network_image_provider.h"

#include <QQuickImageProvider>
#include <QString>
#include <QUrl>

class QQmlEngine;

namespace orvia {

// The "image://poster/<id>" images: posters through one process-wide
// PosterLoader (see NetworkImageProvider), always decoded PosterDecodeWidth
// wide, whatever size the Image asks for.
class PosterImageProvider : public NetworkImageProvider {
public:
    static inline const QString ProviderId = QStringLiteral("poster");

    explicit PosterImageProvider(PosterLoader* loader);

    // Adds this provider and PosterCacheProvider to engine, over the shared
    // loader. UI thread.
    static void install(QQmlEngine& engine);
    // The loader every installed provider uses. UI thread.
    static PosterLoader* sharedLoader();
    // What the shared loader is made with; for tests, before the first
    // install. Later calls change nothing.
    static void setSharedLimits(const PosterLoader::Limits& limits);

    // The image source of a poster address; empty for an empty address.
    static QUrl sourceFor(const QString& posterUrl)
    {
        return NetworkImageProvider::sourceFor(ProviderId, posterUrl);
    }
    // The size every poster is asked for, so one picture serves every Image.
    static QSize requestSize();

protected:
    QSize loadSize(const QSize& requested) const override;
};

// The "image://poster-cached/<id>" images: a poster straight from the shared
// loader's cache. An Image with asynchronous false gets it on the UI thread
// while it is being made, so a poster already decoded is on screen in its
// first frame, with no placeholder before it; with asynchronous true (a
// binding not yet updated) the pixmap reader gets it the same way. A poster
// no longer kept is answered with no picture.
class PosterCacheProvider : public QQuickImageProvider {
public:
    static inline const QString ProviderId = QStringLiteral("poster-cached");

    explicit PosterCacheProvider(PosterLoader* loader);

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    // Whether the poster of that address is in the cache now. UI thread.
    static bool isCached(const QString& posterUrl);
    // The image source of a cached poster; empty for an empty address.
    static QUrl sourceFor(const QString& posterUrl)
    {
        return NetworkImageProvider::sourceFor(ProviderId, posterUrl);
    }

private:
    PosterLoader* m_loader;
};

} // namespace orvia
