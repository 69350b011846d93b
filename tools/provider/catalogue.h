#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The provider's small, fixed catalogue: what the M3U list and the Xtream API
// describe and which media file answers each stream path. Immutable once
// built, so the server's worker threads read it without locking.
namespace orvia::provider {

// How a live channel's stream path answers.
enum class LiveBehaviour {
    Looping, // a live window over a looped set of segments, for ever
    AudioOnly, // the same, with a sound-only rendition
    Stalling, // advances for a while after its first request, then stops
    Dead, // 404 on every path
};

struct LiveChannel {
    int streamId = 0;
    int number = 0;
    QString name;
    QString categoryId;
    LiveBehaviour behaviour = LiveBehaviour::Looping;
    // Folder name of its segments under the media directory; empty when dead.
    QString mediaName;
    // Of the 16:9 picture; the HD channel's is 720, so playback can be
    // measured at the size real channels send.
    int pictureHeight = 360;
};

struct Movie {
    int streamId = 0;
    QString name;
    QString categoryId;
    QString plot;
    QString genre;
    QString releaseDate;
    double rating = 0;
    QString mediaName; // file name under the media directory
};

struct Episode {
    int id = 0;
    int season = 0;
    int number = 0;
    QString title;
    QString plot;
    QString mediaName;
};

struct Series {
    int seriesId = 0;
    QString name;
    QString categoryId;
    QString plot;
    QString genre;
    QString releaseDate;
    double rating = 0;
    std::vector<Episode> episodes;
};

struct Category {
    QString id;
    QString name;
};

struct Catalogue {
    std::vector<Category> liveCategories;
    std::vector<LiveChannel> channels;
    std::vector<Category> movieCategories;
    std::vector<Movie> movies;
    std::vector<Category> seriesCategories;
    std::vector<Series> series;

    const LiveChannel* channel(int streamId) const;
    const Movie* movie(int streamId) const;
    const Series* findSeries(int seriesId) const;
    const Episode* episode(int episodeId) const;
};

// The demo catalogue. Names carry Turkish letters on purpose: the app's name
// folding and the UTF-8 path through both formats get exercised.
Catalogue demoCatalogue();

} // namespace orvia::provider
