#pragma once

#include "models.h"
#include "progress_entry.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>
#include <vector>

// Where a series continues, which season its screen shows and what it plays.
// "All episodes" are the episodes of every season, seasons ascending, each
// season in its stored order.
namespace orvia {

struct SeriesResumePoint {
    Episode episode;
    std::chrono::seconds start { 0 };
    QString label; // "S01B03 devam et" or "S01B04 izle"

    friend bool operator==(const SeriesResumePoint&, const SeriesResumePoint&) = default;
};

// The watch-progress key of an episode: "e" + its id.
QString episodeKey(const Episode& episode);

// Pointers into `info`; valid while it lives unchanged.
std::vector<const Episode*> allEpisodes(const SeriesInfo& info);

// The resume point from the series' most recently saved entry, given as the
// episode it names (null when none matches) and whether it can be resumed:
// that episode at `lastPosition` when resumable, else the episode after it;
// failing both, the first episode. None for a series without episodes.
std::optional<SeriesResumePoint> seriesResumePoint(const SeriesInfo& info, const Episode* lastEpisode,
    bool lastResumable, std::chrono::seconds lastPosition);

// The first of all episodes whose key equals `key`, or null.
const Episode* episodeWithKey(const SeriesInfo& info, const QString& key);

// The resume point from `lastOfSeries` of the series (dismissed or not).
std::optional<SeriesResumePoint> seriesResumePoint(
    const SeriesInfo& info, const std::optional<ProgressEntry>& last);

// The season the screen shows: the chosen one while the series has it, else
// the season of the resume point's episode, else the first season. None for
// a series without seasons.
std::optional<int> shownSeason(
    const SeriesInfo& info, std::optional<int> chosen, const std::optional<SeriesResumePoint>& resume);

// What playing an episode queues: all episodes from the first one with that
// id on, across later seasons; empty when no episode has the id.
std::vector<Episode> playQueueFrom(const SeriesInfo& info, const QString& episodeId);

} // namespace orvia
