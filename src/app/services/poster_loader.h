#pragma once

#include "services/image_loader.h"

namespace orvia {

// Movie posters, series covers and episode stills: the shared image loader
// with the posters' limits and their decode rule (posterDecodeSize: 360
// pixels wide whatever the source). Thread affinity as ImageLoader's: the UI
// thread.
class PosterLoader : public ImageLoader {
public:
    using Limits = ImageLoader::Limits;

    // Artwork is often a full-size JPEG of a few megabytes; a poster decoded
    // at 360 × 540 takes about 760 KB, so the cache holds some 170 of them,
    // several screens of a grid.
    static constexpr Limits DefaultLimits { .timeLimit = std::chrono::seconds(15),
        .maxBodyBytes = qint64(12) << 20,
        .cacheBytes = qsizetype(128) << 20 };

    explicit PosterLoader(QObject* parent = nullptr);
    explicit PosterLoader(Limits limits, QObject* parent = nullptr);
};

} // namespace orvia
