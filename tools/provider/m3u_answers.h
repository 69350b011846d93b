#pragma once

#include "catalogue.h"

#include <QByteArray>
#include <QString>

#include <string>

// M3U playlists the provider serves. Pure; any thread.
namespace orvia::provider {

// The live channels as an extended M3U list in the m3u_plus style, each
// pointing at /live/USER/PASS/ID.<extension> under `base` (no trailing slash).
QByteArray demoPlaylist(const Catalogue& catalogue, const QString& base, const QString& username,
    const QString& password, const QString& extension);

// First stream id of the large catalogue's entries; entry i has id
// bulkFirstStreamId + i.
inline constexpr int bulkFirstStreamId = 1'000'000;

// The benchmark generator's playlist of `entries` entries with every stream
// line replaced by a live path of this provider (ids counted from
// bulkFirstStreamId), so that every entry plays. Line endings are kept.
std::string bulkPlaylist(
    int entries, const std::string& base, const std::string& username, const std::string& password);

} // namespace orvia::provider
