#pragma once

#include <QString>

#include <optional>

namespace orvia {

// The second line of a poster in a row: the year when known and, for a
// series, "Dizi", joined by " · "; empty for a movie without a year.
QString posterRowSubtitle(std::optional<int> year, bool isSeries);

} // namespace orvia
