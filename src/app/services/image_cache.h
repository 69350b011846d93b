#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QSize>
#include <QString>

namespace orvia {

// An image address with the size it was asked for: one picture per pair.
struct ImageKey {
    QString url;
    QSize size;

    friend bool operator==(const ImageKey&, const ImageKey&) = default;
};

inline size_t qHash(const ImageKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.url, key.size.width(), key.size.height());
}

// Decoded pictures under a bound of bytes, the least recently used going
// first when a new one needs room. A picture larger than the whole bound is
// not kept. The loader fills it on its own thread; any thread may read it
// (the pixmap reader looks up posters already decoded): a lock guards every
// call, reads included, as a read marks the picture as just used.
class ImageCache {
public:
    explicit ImageCache(qsizetype maxBytes);

    // The picture, marked as just used; a null image when it is not kept.
    QImage find(const ImageKey& key);
    bool contains(const ImageKey& key) const
    {
        const QMutexLocker locked(&m_lock);
        return m_images.contains(key);
    }
    void insert(const ImageKey& key, const QImage& image);

    qsizetype bytes() const
    {
        const QMutexLocker locked(&m_lock);
        return m_images.totalCost();
    }
    // The most the cache has held at once since it was made.
    qsizetype peakBytes() const
    {
        const QMutexLocker locked(&m_lock);
        return m_peak;
    }
    qsizetype maxBytes() const
    {
        const QMutexLocker locked(&m_lock);
        return m_images.maxCost();
    }
    qsizetype count() const
    {
        const QMutexLocker locked(&m_lock);
        return m_images.count();
    }

private:
    mutable QMutex m_lock;
    QCache<ImageKey, QImage> m_images; // guarded by m_lock
    qsizetype m_peak = 0; // guarded by m_lock
};

} // namespace orvia
