/*
 * Builds the JSON bodies of the Xtream API from the catalogue. Each answer is a pure function of
 * its arguments: the caller passes in the current time, so nothing here reads the clock or keeps
 * state between requests. List answers walk the catalogue in its own order, while the info and
 * guide answers look up one id and return the same outer keys with empty contents when it is
 * unknown. Several numbers are sent as strings and others as plain numbers, and clients may depend
 * on which is which.
 */
#include "xtream_answers.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace orvia::provider {

namespace {

constexpr std::int64_t programmeSeconds = 30 * 60;

// QJsonDocument takes an array or an object through separate constructors, so the kind is chosen
// here. A value that is neither would come out as an empty object.
QByteArray compact(const QJsonValue& value)
{
    return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

QString text(std::int64_t number)
{
    return QString::number(number);
}

// Encodes the UTF-8 bytes, so Turkish letters and the dash in the guide titles survive; the result
// itself is plain ASCII.
QString base64(const QString& value)
{
    return QString::fromLatin1(value.toUtf8().toBase64());
}

// The id is sent as a string but the episode and season as numbers. The length is fixed at 10
// seconds and given twice, so both forms have to be changed together.
QJsonObject episodeObject(const Episode& episode)
{
    return QJsonObject { { u"id"_s, text(episode.id) }, { u"episode_num"_s, episode.number },
        { u"title"_s, episode.title }, { u"season"_s, episode.season },
        { u"container_extension"_s, u"mp4"_s },
        { u"info"_s,
            QJsonObject { { u"plot"_s, episode.plot }, { u"duration_secs"_s, 10 },
                { u"duration"_s, u"00:00:10"_s } } } };
}

} // namespace

QByteArray accountAnswer(const ServerAddress& server, bool authorised, std::int64_t nowSeconds)
{
    // Returns before `server` is read, which is why answerApi can pass an empty address for a
    // failed login.
    if (!authorised)
        return compact(QJsonObject { { u"user_info"_s, QJsonObject { { u"auth"_s, 0 } } } });
    constexpr std::int64_t year = 365 * 24 * 3600;
    // Both dates are taken relative to the request, one year to each side, so the account is at no
    // point expired.
    const QJsonObject user { { u"username"_s, server.username }, { u"password"_s, server.password },
        { u"message"_s, u"Orvia deneme sağlayıcısı"_s }, { u"auth"_s, 1 }, { u"status"_s, u"Active"_s },
        { u"exp_date"_s, text(nowSeconds + year) }, { u"is_trial"_s, u"0"_s }, { u"active_cons"_s, u"0"_s },
        { u"created_at"_s, text(nowSeconds - year) }, { u"max_connections"_s, u"2"_s },
        { u"allowed_output_formats"_s, QJsonArray { u"m3u8"_s, u"ts"_s } } };
    const QJsonObject info { { u"url"_s, server.host }, { u"port"_s, text(server.port) },
        { u"https_port"_s, u""_s }, { u"server_protocol"_s, u"http"_s }, { u"rtmp_port"_s, u""_s },
        { u"timezone"_s, u"Europe/Istanbul"_s }, { u"timestamp_now"_s, qint64(nowSeconds) },
        { u"time_now"_s, QDateTime::fromSecsSinceEpoch(nowSeconds).toString(u"yyyy-MM-dd HH:mm:ss"_s) } };
    return compact(QJsonObject { { u"user_info"_s, user }, { u"server_info"_s, info } });
}

QByteArray categoriesAnswer(const std::vector<Category>& categories)
{
    QJsonArray list;
    for (const Category& category : categories)
        list.append(QJsonObject { { u"category_id"_s, category.id }, { u"category_name"_s, category.name },
            { u"parent_id"_s, 0 } });
    return compact(list);
}

// The number comes from the catalogue here, while movies and series are numbered as they are
// listed. The guide id "orvia<ID>.tr" has to match the channel_id that shortEpgAnswer sends.
QByteArray liveStreamsAnswer(const Catalogue& catalogue, std::int64_t addedSeconds)
{
    QJsonArray list;
    for (const LiveChannel& channel : catalogue.channels)
        list.append(QJsonObject { { u"num"_s, channel.number }, { u"name"_s, channel.name },
            { u"stream_type"_s, u"live"_s }, { u"stream_id"_s, channel.streamId },
            { u"stream_icon"_s, u""_s }, { u"epg_channel_id"_s, u"orvia%1.tr"_s.arg(channel.streamId) },
            { u"added"_s, text(addedSeconds) }, { u"category_id"_s, channel.categoryId },
            { u"tv_archive"_s, 0 } });
    return compact(list);
}

QByteArray vodStreamsAnswer(const Catalogue& catalogue, std::int64_t addedSeconds)
{
    QJsonArray list;
    // Counts from 1 in catalogue order, so inserting a movie renumbers those after it; stream_id
    // is the lasting key.
    int number = 0;
    for (const Movie& movie : catalogue.movies)
        list.append(QJsonObject { { u"num"_s, ++number }, { u"name"_s, movie.name },
            { u"stream_type"_s, u"movie"_s }, { u"stream_id"_s, movie.streamId }, { u"stream_icon"_s, u""_s },
            { u"rating"_s, QString::number(movie.rating) }, { u"added"_s, text(addedSeconds) },
            { u"category_id"_s, movie.categoryId }, { u"container_extension"_s, u"mp4"_s } });
    return compact(list);
}

QByteArray seriesAnswer(const Catalogue& catalogue, std::int64_t modifiedSeconds)
{
    QJsonArray list;
    int number = 0;
    for (const Series& series : catalogue.series)
        list.append(QJsonObject { { u"num"_s, ++number }, { u"name"_s, series.name },
            { u"series_id"_s, series.seriesId }, { u"cover"_s, u""_s }, { u"plot"_s, series.plot },
            { u"genre"_s, series.genre }, { u"releaseDate"_s, series.releaseDate },
            { u"rating"_s, QString::number(series.rating) }, { u"last_modified"_s, text(modifiedSeconds) },
            { u"category_id"_s, series.categoryId } });
    return compact(list);
}

// `addedSeconds` should be the value given to vodStreamsAnswer, or list and details show different
// dates; answerApi passes both the same one, a day before the request.
QByteArray vodInfoAnswer(const Catalogue& catalogue, int streamId, std::int64_t addedSeconds)
{
    const Movie* movie = catalogue.movie(streamId);
    // For an unknown id both keys hold empty arrays, where a known movie has objects.
    if (!movie)
        return compact(QJsonObject { { u"info"_s, QJsonArray() }, { u"movie_data"_s, QJsonArray() } });
    // The cast, the director and the 30-second length are the same for all movies; the other
    // details come from the catalogue.
    const QJsonObject info { { u"plot"_s, movie->plot }, { u"cast"_s, u"Deneme Oyuncu, İkinci Oyuncu"_s },
        { u"director"_s, u"Orvia Yönetmen"_s }, { u"genre"_s, movie->genre },
        { u"releasedate"_s, movie->releaseDate }, { u"duration_secs"_s, 30 },
        { u"duration"_s, u"00:00:30"_s }, { u"rating"_s, QString::number(movie->rating) },
        { u"backdrop_path"_s, QJsonArray() } };
    const QJsonObject data { { u"stream_id"_s, movie->streamId }, { u"name"_s, movie->name },
        { u"added"_s, text(addedSeconds) }, { u"category_id"_s, movie->categoryId },
        { u"container_extension"_s, u"mp4"_s } };
    return compact(QJsonObject { { u"info"_s, info }, { u"movie_data"_s, data } });
}

// Groups the flat episode list by season. Episodes of seasons 1, 1 and 2 give "episodes" with two
// entries under "1" and one under "2", and "seasons" with two entries in order of first
// appearance.
QByteArray seriesInfoAnswer(const Catalogue& catalogue, int seriesId)
{
    const Series* series = catalogue.findSeries(seriesId);
    if (!series)
        return compact(QJsonObject {
            { u"seasons"_s, QJsonArray() }, { u"info"_s, QJsonArray() }, { u"episodes"_s, QJsonArray() } });
    QJsonObject episodes;
    QJsonArray seasons;
    for (const Episode& episode : series->episodes) {
        const QString season = text(episode.season);
        // Must run before the insert below: a season is new only as long as it has no key yet.
        if (!episodes.contains(season))
            seasons.append(QJsonObject {
                { u"season_number"_s, episode.season }, { u"name"_s, u"Sezon %1"_s.arg(episode.season) } });
        // value() returns a copy, so the extended list has to be put back; appending alone would
        // change nothing in `episodes`. A new season starts from an empty array.
        QJsonArray list = episodes.value(season).toArray();
        list.append(episodeObject(episode));
        episodes.insert(season, list);
    }
    const QJsonObject info { { u"name"_s, series->name }, { u"plot"_s, series->plot },
        { u"cast"_s, u"Deneme Oyuncu"_s }, { u"genre"_s, series->genre },
        { u"releaseDate"_s, series->releaseDate }, { u"backdrop_path"_s, QJsonArray() } };
    return compact(
        QJsonObject { { u"seasons"_s, seasons }, { u"info"_s, info }, { u"episodes"_s, episodes } });
}

// Makes up `limit` half-hour programmes in a row, beginning with the one running now. An unknown
// channel or a limit below 1 gives an empty list.
QByteArray shortEpgAnswer(const Catalogue& catalogue, int streamId, int limit, std::int64_t nowSeconds)
{
    QJsonArray listings;
    const LiveChannel* channel = catalogue.channel(streamId);
    if (channel) {
        // Rounds down to a full half hour: 10,000 gives 10,000 - 1,000 = 9,000, so the first
        // programme runs from 9,000 to 10,800 and contains the current time. Requests within one
        // half hour therefore get the same start times.
        const std::int64_t firstStart = nowSeconds - nowSeconds % programmeSeconds;
        for (int i = 0; i < limit; ++i) {
            const std::int64_t start = firstStart + i * programmeSeconds;
            // Numbered from the running programme, so that one is "Yayın 1" in each answer and the
            // numbers move along with the time.
            const QString title = u"%1 — Yayın %2"_s.arg(channel->name).arg(i + 1);
            // Channel 12 gets the ids 1200, 1201 and so on; they stay distinct between channels
            // for up to 100 listings. Like the titles, they count from the running programme and
            // do not name a fixed time slot.
            listings.append(QJsonObject { { u"id"_s, text(streamId * 100 + i) },
                { u"epg_id"_s, text(streamId) }, { u"title"_s, base64(title) },
                { u"description"_s, base64(u"Deneme yayını açıklaması."_s) }, { u"lang"_s, u"tr"_s },
                { u"start_timestamp"_s, text(start) },
                { u"stop_timestamp"_s, text(start + programmeSeconds) },
                { u"channel_id"_s, u"orvia%1.tr"_s.arg(streamId) } });
        }
    }
    return compact(QJsonObject { { u"epg_listings"_s, listings } });
}

} // namespace orvia::provider
