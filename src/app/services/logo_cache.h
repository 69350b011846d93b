#pragma once

#include "services/image_cache.h"

namespace orvia {

// The logos' names for the shared image cache: a logo is keyed by its
// address and the box it was fitted into.
using LogoKey = ImageKey;
using LogoCache = ImageCache;

} // namespace orvia
