/*
 * Decides where a series picks up by flattening its seasons into one episode list, which the key
 * lookup, the resume point and the play queue all walk. The overload taking a ProgressEntry turns
 * its key into an episode and leaves the choice to the other overload. A resume point can then
 * steer shownSeason.
 */
#include "series_resume.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvia {

QString episodeKey(const Episode& episode)
{
    return u'e' + episode.id;
}

std::vector<const Episode*> allEpisodes(const SeriesInfo& info)
{
    std::vector<const Episode*> result;
    // The dereference relies on season() having a value for every number seasons() lists.
    for (int season : info.seasons())
        for (const Episode& episode : *info.season(season))
            result.push_back(&episode);
    return result;
}

const Episode* episodeWithKey(const SeriesInfo& info, const QString& key)
{
    for (const Episode* episode : allEpisodes(info))
        if (episodeKey(*episode) == key)
            return episode;
    return nullptr;
}

std::optional<SeriesResumePoint> seriesResumePoint(
    const SeriesInfo& info, const Episode* lastEpisode, bool lastResumable, std::chrono::seconds lastPosition)
{
    const std::vector<const Episode*> episodes = allEpisodes(info);
    if (episodes.empty())
        return std::nullopt;
    if (lastEpisode) {
        if (lastResumable)
            return SeriesResumePoint { *lastEpisode, lastPosition, lastEpisode->code() + u" devam et"_s };
        // Without a following episode control drops to the code below, so a series watched to its
        // end starts over.
        if (const std::optional<Episode> next = info.nextAfter(*lastEpisode))
            return SeriesResumePoint { *next, std::chrono::seconds(0), next->code() + u" izle"_s };
    }
    const Episode& first = *episodes.front();
    return SeriesResumePoint { first, std::chrono::seconds(0), first.code() + u" izle"_s };
}

std::optional<int> shownSeason(
    const SeriesInfo& info, std::optional<int> chosen, const std::optional<SeriesResumePoint>& resume)
{
    const QList<int> seasons = info.seasons();
    if (chosen && seasons.contains(*chosen))
        return chosen;
    // The resume point's season is taken as it is, without a look at the season list.
    if (resume)
        return resume->episode.season;
    return seasons.isEmpty() ? std::nullopt : std::optional<int>(seasons.first());
}

std::vector<Episode> playQueueFrom(const SeriesInfo& info, const QString& episodeId)
{
    const std::vector<const Episode*> episodes = allEpisodes(info);
    const auto first = std::find_if(episodes.begin(), episodes.end(),
        [&episodeId](const Episode* episode) { return episode->id == episodeId; });
    std::vector<Episode> queue;
    // An unknown id leaves `first` at the end, so the queue stays empty. With e1 and e2 in season
    // 1 and e3 in season 2, starting from e2 queues e2 and e3.
    for (auto it = first; it != episodes.end(); ++it)
        queue.push_back(**it);
    return queue;
}

std::optional<SeriesResumePoint> seriesResumePoint(
    const SeriesInfo& info, const std::optional<ProgressEntry>& last)
{
    if (!last)
        return seriesResumePoint(info, nullptr, false, std::chrono::seconds(0));
    // When the key matches no episode the null pointer makes the entry's position and resumable
    // flag irrelevant, and the first episode is offered.
    return seriesResumePoint(info, episodeWithKey(info, last->key), last->resumable(), last->position());
}

} // namespace orvia
