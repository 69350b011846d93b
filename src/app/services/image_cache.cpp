#include "services/image_cache.h"

#include <algorithm>

namespace orvia {

ImageCache::ImageCache(qsizetype maxBytes)
    : m_images(maxBytes)
{
}

QImage ImageCache::find(const ImageKey& key)
{
    const QMutexLocker locked(&m_lock);
    const QImage* image = m_images.object(key);
    return image ? *image : QImage();
}

void ImageCache::insert(const ImageKey& key, const QImage& image)
{
    const QMutexLocker locked(&m_lock);
    // QCache evicts before it inserts, and refuses (deleting the copy) what
    // exceeds the bound on its own.
    m_images.insert(key, new QImage(image), std::max<qsizetype>(image.sizeInBytes(), 1));
    m_peak = std::max(m_peak, m_images.totalCost());
}

} // namespace orvia
