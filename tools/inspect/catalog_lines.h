#pragma once

#include "catalog_set.h"
#include "json_line_writer.h"

#include "core/models.h"

#include <optional>
#include <string_view>

namespace orvia::inspect {

// One JSON line per record, keys in a fixed order. `section` tells live,
// movie and series categories apart ("live", "movie", "series").
void writeCategory(JsonLineWriter& out, const Category& category, std::string_view section);
void writeChannel(JsonLineWriter& out, const Channel& channel, std::optional<int> score);
void writeMovie(JsonLineWriter& out, const Movie& movie, std::optional<int> score);
void writeSeries(JsonLineWriter& out, const Series& series, std::optional<int> score);
void writeStats(JsonLineWriter& out, const CatalogSet& catalogs);

} // namespace orvia::inspect
