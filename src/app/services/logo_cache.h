#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>

namespace orvia {

// A logo address with the size it was decoded at: one picture per pair.
struct LogoKey {
    QString url;
    QSize size;

    friend bool operator==(const LogoKey&, const LogoKey&) = default;
};

inline size_t qHash(const LogoKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.url, key.size.width(), key.size.height());
}

// Decoded logos under a bound of bytes, the least recently used going first
// when a new one needs room. A picture larger than the whole bound is not
// kept. Not thread-safe: the loader's thread only.
class LogoCache {
public:
    explicit LogoCache(qsizetype maxBytes);

    // The picture, marked as just used; a null image when it is not kept.
    QImage find(const LogoKey& key);
    bool contains(const LogoKey& key) const { return m_images.contains(key); }
    void insert(const LogoKey& key, const QImage& image);

    qsizetype bytes() const { return m_images.totalCost(); }
    // The most the cache has held at once since it was made.
    qsizetype peakBytes() const { return m_peak; }
    qsizetype maxBytes() const { return m_images.maxCost(); }
    qsizetype count() const { return m_images.count(); }

private:
    QCache<LogoKey, QImage> m_images;
    qsizetype m_peak = 0;
};

} // namespace orvia
