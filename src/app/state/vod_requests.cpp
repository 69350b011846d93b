/*
 * Builds the player's requests from catalogue items, their stream addresses and, for a movie, its
 * loaded details. Both builders pass image addresses through addressOf(), so an empty address and
 * an absent one alike end up as no image.
 */
#include "state/vod_requests.h"

#include "core/series_resume.h"

using namespace Qt::StringLiterals;

namespace orvia {

namespace {

// An address the catalogue or the details leave out, or give empty.
std::optional<QString> addressOf(const std::optional<QString>& address)
{
    return address && !address->isEmpty() ? address : std::nullopt;
}

std::optional<QString> addressOf(Text address)
{
    return addressOf(address.present() ? std::optional(address.toQString()) : std::nullopt);
}

} // namespace

VodItemRequest movieRequest(const Movie& movie, const QString& url, const MovieInfo& info)
{
    VodItemRequest request;
    request.key = movie.id();
    request.url = url;
    request.title = movie.displayName().toQString();
    // A movie without a year keeps the default subtitle.
    if (const std::optional<int> year = movie.year())
        request.subtitle = QString::number(*year);
    request.image = addressOf(info.poster);
    // Reached when the details have no poster or an empty one, which includes details that are
    // still loading.
    if (!request.image)
        request.image = addressOf(movie.poster());
    return request;
}

QList<VodItemRequest> episodeRequests(
    const Series& series, std::span<const Episode> queue, const std::function<QString(const Episode&)>& urlOf)
{
    // Title and cover belong to the series, so they are read once and shared by the whole queue.
    const QString title = series.displayName().toQString();
    const std::optional<QString> cover = addressOf(series.cover());
    QList<VodItemRequest> requests;
    requests.reserve(qsizetype(queue.size()));
    for (const Episode& episode : queue) {
        VodItemRequest request;
        // The key differs by episode, while the series id set below is the same for the whole
        // queue.
        request.key = episodeKey(episode);
        request.url = urlOf(episode);
        request.title = title;
        request.subtitle = episode.code() + u" · "_s + episode.title;
        request.image = cover;
        request.seriesId = series.seriesId();
        requests.append(request);
    }
    return requests;
}

} // namespace orvia
