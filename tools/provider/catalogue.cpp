/*
 * Holds the fixed demo catalogue and the lookups by id over it. demoCatalogue puts the parts
 * together, and the items refer to their categories by id text, so those ids must agree between
 * the lists. The lookups share findBy and return pointers into the catalogue's own vectors.
 */
#include "catalogue.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvia::provider {

namespace {

// Linear search on the int member that `key` points to. The first match wins, and null means none.
// The pointer holds only while the vector is alive and unchanged.
template <class T, class Key> const T* findBy(const std::vector<T>& items, Key key, int value)
{
    const auto found
        = std::find_if(items.begin(), items.end(), [&](const T& item) { return item.*key == value; });
    return found == items.end() ? nullptr : &*found;
}

// Rows without a last value keep the default height of 360. The dead channel has no media name,
// which is how other code knows there is nothing to make for it.
std::vector<LiveChannel> demoChannels()
{
    return {
        { 101, 1, u"Orvia Bir"_s, u"1"_s, LiveBehaviour::Looping, u"live-101"_s },
        { 102, 2, u"Orvia İki HD"_s, u"1"_s, LiveBehaviour::Looping, u"live-102-720p"_s, 720 },
        { 103, 3, u"Orvia Haber"_s, u"2"_s, LiveBehaviour::Looping, u"live-103"_s },
        { 104, 4, u"Orvia Radyo"_s, u"3"_s, LiveBehaviour::AudioOnly, u"live-104"_s },
        { 105, 5, u"Kesintili Kanal"_s, u"4"_s, LiveBehaviour::Stalling, u"live-105"_s },
        { 106, 6, u"Kapalı Kanal"_s, u"4"_s, LiveBehaviour::Dead, QString() },
    };
}

Series demoSeries()
{
    Series series { 301, u"Deneme Dizisi"_s, u"20"_s, u"Bir deneme dizisinin kısa bölümleri."_s, u"Dram"_s,
        u"2023-09-01"_s, 7.2, {} };
    // The ids read as 30, season, episode: 3021 is season 2, episode 1.
    series.episodes = {
        { 3011, 1, 1, u"Başlangıç"_s, u"İlk bölüm."_s, u"episode-3011.mp4"_s },
        { 3012, 1, 2, u"Yolculuk"_s, u"İkinci bölüm."_s, u"episode-3012.mp4"_s },
        { 3021, 2, 1, u"Dönüş"_s, u"İkinci sezonun ilk bölümü."_s, u"episode-3021.mp4"_s },
    };
    return series;
}

} // namespace

const LiveChannel* Catalogue::channel(int streamId) const
{
    return findBy(channels, &LiveChannel::streamId, streamId);
}

const Movie* Catalogue::movie(int streamId) const
{
    return findBy(movies, &Movie::streamId, streamId);
}

const Series* Catalogue::findSeries(int seriesId) const
{
    return findBy(series, &Series::seriesId, seriesId);
}

// Takes no series id, so episode ids must be unique across all series; otherwise the earlier
// series would answer.
const Episode* Catalogue::episode(int episodeId) const
{
    for (const Series& item : series) {
        if (const Episode* found = findBy(item.episodes, &Episode::id, episodeId))
            return found;
    }
    return nullptr;
}

Catalogue demoCatalogue()
{
    Catalogue catalogue;
    catalogue.liveCategories = { { u"1"_s, u"Ulusal"_s }, { u"2"_s, u"Haber"_s }, { u"3"_s, u"Radyo"_s },
        { u"4"_s, u"Deneme"_s } };
    catalogue.channels = demoChannels();
    catalogue.movieCategories = { { u"10"_s, u"Yerli Filmler"_s } };
    catalogue.movies = { { 201, u"Deneme Filmi"_s, u"10"_s,
        u"İki ses kanalı (Türkçe, İngilizce) ve Türkçe altyazısı olan kısa bir deneme filmi."_s,
        u"Belgesel"_s, u"2024-04-23"_s, 8.1, u"movie-201.mp4"_s } };
    catalogue.seriesCategories = { { u"20"_s, u"Yerli Diziler"_s } };
    catalogue.series = { demoSeries() };
    return catalogue;
}

} // namespace orvia::provider
