#pragma once

#include "catalogue.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// JSON bodies of the Xtream player API (player_api.php) over the catalogue.
// Pure; any thread.
namespace orvia::provider {

struct ServerAddress {
    QString host; // as the client reached us (the Host header without port)
    int port = 0;
    QString username;
    QString password;
};

// The account answer for a known user, or the refusal every Xtream panel
// gives for unknown credentials ({"user_info":{"auth":0}}) when `authorised`
// is false.
QByteArray accountAnswer(const ServerAddress& server, bool authorised, std::int64_t nowSeconds);

QByteArray categoriesAnswer(const std::vector<Category>& categories);
QByteArray liveStreamsAnswer(const Catalogue& catalogue, std::int64_t addedSeconds);
QByteArray vodStreamsAnswer(const Catalogue& catalogue, std::int64_t addedSeconds);
QByteArray seriesAnswer(const Catalogue& catalogue, std::int64_t modifiedSeconds);
// Empty arrays for an unknown id, as panels answer.
QByteArray vodInfoAnswer(const Catalogue& catalogue, int streamId, std::int64_t addedSeconds);
QByteArray seriesInfoAnswer(const Catalogue& catalogue, int seriesId);
// Up to `limit` half-hour programmes starting with the one running at `nowSeconds`,
// titles and descriptions in Base64 as panels send them.
QByteArray shortEpgAnswer(const Catalogue& catalogue, int streamId, int limit, std::int64_t nowSeconds);

} // namespace orvia::provider
