#pragma once

#include "database.h"

#include <QJsonObject>

#include <optional>
#include <string>

namespace orvia::companion {

// The request body as a JSON object; empty for malformed JSON or another value.
std::optional<QJsonObject> parseObject(const std::string& body);

struct PlaylistInput {
    PlaylistFields fields;
    QJsonObject errors; // field -> array of Turkish messages; empty when valid
};

// Reads and checks "name", "type", "url", "username", "password", "epg_url".
// Text is kept exactly as sent; only the checks look at it trimmed.
PlaylistInput readPlaylist(const QJsonObject& body);

// {"id","name","type","url","username","password","epg_url"}, absent as null.
QJsonObject playlistJson(const Playlist& playlist);

} // namespace orvia::companion
