#pragma once

#include "core/models.h"
#include "state/vod_item_request.h"

#include <QList>
#include <QString>

#include <functional>
#include <span>

// The records the detail screens hand to the VOD player. Built when a play
// button is pressed, from what is loaded at that moment.
namespace orvia {

// One movie: its stream address and its loaded details (the empty record
// while they load); the details' poster is preferred to the catalogue's.
VodItemRequest movieRequest(const Movie& movie, const QString& url, const MovieInfo& info);

// The episodes of a play queue in order, each streamed from `urlOf`, titled
// with the series and subtitled with its code and title.
QList<VodItemRequest> episodeRequests(const Series& series, std::span<const Episode> queue,
    const std::function<QString(const Episode&)>& urlOf);

} // namespace orvia
