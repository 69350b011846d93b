#pragma once

#include "services/image_loader.h"
#include "services/logo_cache.h"

namespace orvia {

// Channel logos: the shared image loader with the logos' limits and their
// decode rule (fitted into the box asked for, see logoDecodeSize). Thread
// affinity as ImageLoader's: the UI thread.
class LogoLoader : public ImageLoader {
public:
    // A logo is a few kilobytes, so 3 MiB of body is no logo; 40 MiB of
    // cache is about 1 500 tiles of 42 points at a pixel ratio of 2.
    using Limits = ImageLoader::Limits;

    explicit LogoLoader(QObject* parent = nullptr);
    explicit LogoLoader(Limits limits, QObject* parent = nullptr);
};

} // namespace orvia
