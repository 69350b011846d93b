/*
 * Supplies the shared image loader with the posters' decode rule, log category and noun; both
 * constructors end in the second.
 */
#include "services/poster_loader.h"

#include "core/logging.h"
#include "core/poster_metrics.h"

namespace orvia {

PosterLoader::PosterLoader(QObject* parent)
    : PosterLoader(DefaultLimits, parent)
{
}

PosterLoader::PosterLoader(Limits limits, QObject* parent)
    : ImageLoader({ .decodeSize = posterDecodeSize, .category = lcPoster, .noun = QStringLiteral("poster") },
        limits, parent)
{
}

} // namespace orvia
