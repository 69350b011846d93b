#pragma once

#include "core/models.h"

#include <QString>

namespace orvia {

enum class PosterKind { Movie, Series };

// One poster of a list as the poster elements show it. Plain texts, so the
// row outlives the catalogue record it was made from.
struct PosterEntry {
    QString itemId;
    PosterKind kind = PosterKind::Movie;
    QString image; // the poster's or cover's address; empty when none
    QString title;
    QString subtitle;
    double progress = -1; // 0..1; negative for none
    bool favorite = false;

    friend bool operator==(const PosterEntry&, const PosterEntry&) = default;
};

// A movie or series as a poster row shows it: its poster or cover, display
// name, the row subtitle (posterRowSubtitle), no progress, no favourite mark.
PosterEntry rowPosterOf(const Movie& movie);
PosterEntry rowPosterOf(const Series& series);

} // namespace orvia
