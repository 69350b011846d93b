#pragma once

#include "catalog_set.h"

#include <QString>

#include <optional>

namespace orvia::inspect {

// Where the stream addresses of live channels point.
struct XtreamAccountAddress {
    QString server; // as given; normalised when the addresses are built
    QString username;
    QString password;
};

// Reads saved Xtream answers from `folder`, each named after its action
// (get_live_categories.json, get_live_streams.json, get_vod_categories.json,
// get_vod_streams.json, get_series_categories.json, get_series.json), with
// the rules of the Xtream client. A missing file is skipped: without its
// items file a kind stays empty, without its categories file every item
// lands in a "Diğer" category of its id. On failure gives none and sets
// `error` to a Turkish message that names the file.
std::optional<CatalogSet> readXtreamFolder(
    const QString& folder, const XtreamAccountAddress& address, QString& error);

} // namespace orvia::inspect
