#pragma once

#include "core/models.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace orvia {

// When an item was added to the provider's catalogue: a movie's added date,
// a series' last change.
inline std::optional<EpochMs> addedAt(const Movie& movie)
{
    return movie.added();
}
inline std::optional<EpochMs> addedAt(const Series& series)
{
    return series.lastModified();
}

// The items of `items` that carry an added date, newest first, at most
// `limit`. Items added at the same instant keep their order in `items`.
// Partial sort: a catalogue of 300 000 movies costs one pass, not a full sort.
template <class Item>
std::vector<const Item*> newestFirst(std::span<const Item* const> items, std::size_t limit)
{
    struct Dated {
        EpochMs at;
        std::size_t position;
    };
    std::vector<Dated> dated;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (const std::optional<EpochMs> at = addedAt(*items[i]))
            dated.push_back({ *at, i });
    const std::size_t kept = std::min(limit, dated.size());
    std::partial_sort(dated.begin(), dated.begin() + std::ptrdiff_t(kept), dated.end(),
        [](const Dated& a, const Dated& b) { return a.at != b.at ? a.at > b.at : a.position < b.position; });
    std::vector<const Item*> result;
    result.reserve(kept);
    for (std::size_t i = 0; i < kept; ++i)
        result.push_back(items[dated[i].position]);
    return result;
}

} // namespace orvia
