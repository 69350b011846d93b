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
// loader's cache, for an Image with asynchronous false. Qt Quick then calls
// requestImage on the UI thread (the loader's thread, the only one that may
// read the cache) while the Image is being made, so a poster already decoded
// is on screen in its first frame, with no placeholder before it. Called on
// any other thread, or for a poster no longer kept, it answers no picture.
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
