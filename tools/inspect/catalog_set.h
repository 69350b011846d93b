#pragma once

#include "core/models.h"

namespace orvia::inspect {

// Everything one input yields. An M3U playlist has live channels only.
struct CatalogSet {
    Catalog<Channel> live;
    Catalog<Movie> movies;
    Catalog<Series> series;
    // From the start of reading to the last record derived; for a network
    // source the transfer is part of it.
    double parseMs = 0;
};

} // namespace orvia::inspect
