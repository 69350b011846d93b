/*
 * Copies what a poster row shows out of a movie or series record; progress and favorite are not
 * set and keep their defaults, -1 and false.
 */
#include "state/poster_entry.h"

#include "core/poster_subtitle.h"

namespace orvia {

PosterEntry rowPosterOf(const Movie& movie)
{
    // Trimming makes an address of blanks empty, which means no image.
    return {
        .itemId = movie.id(),
        .kind = PosterKind::Movie,
        .image = movie.poster().toQString().trimmed(),
        .title = movie.displayName().toQString(),
        .subtitle = posterRowSubtitle(movie.year(), false),
    };
}

PosterEntry rowPosterOf(const Series& series)
{
    return {
        .itemId = series.id(),
        .kind = PosterKind::Series,
        .image = series.cover().toQString().trimmed(),
        .title = series.displayName().toQString(),
        .subtitle = posterRowSubtitle(series.year(), true),
    };
}

} // namespace orvia
