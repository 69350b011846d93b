/*
 * Builds the Turkish texts of the VOD screens from plain values and model records, keeping no
 * state between calls. An absent year or rating becomes an empty string in yearText and
 * ratingText, and joinPresent and facts drop empty strings, so a missing value leaves no stray
 * separator or blank entry. The card subtitles and the fact lists for movies and series are put
 * together from these helpers.
 */
#include "vod_labels.h"

#include "formatters.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace orvia {

namespace {

QString yearText(std::optional<int> year)
{
    return year ? QString::number(*year) : QString();
}

// The non-empty parts, in order, joined by `separator`.
QString joinPresent(const QStringList& parts, const QString& separator)
{
    QStringList present;
    for (const QString& part : parts)
        if (!part.isEmpty())
            present.append(part);
    return present.join(separator);
}

QStringList facts(
    const QString& kindWord, std::optional<int> year, const QString& extra, std::optional<double> rating)
{
    QStringList result { kindWord };
    // The kind word is already in, so the result is never empty. A series with no year, 2 seasons
    // and a rating of 7.5 gives "Dizi", "2 sezon", "★ 7.5".
    for (const QString& fact : { yearText(year), extra, ratingText(rating) })
        if (!fact.isEmpty())
            result.append(fact);
    return result;
}

} // namespace

QString vodTitle(VodKind kind)
{
    return kind == VodKind::movies ? u"Filmler"_s : u"Diziler"_s;
}

QString vodSelectionLabel(VodKind kind, const QString& key, const Category* category)
{
    const bool movies = kind == VodKind::movies;
    // The reserved keys are matched before `category` is read, so it may be null for them.
    if (key == u"__all"_s)
        return movies ? u"Tüm filmler"_s : u"Tüm diziler"_s;
    if (key == u"__fav"_s)
        return u"Favoriler"_s;
    if (key == u"__new"_s)
        return movies ? u"Son eklenenler"_s : u"Yeni bölüm gelenler"_s;
    if (key == u"__cont"_s)
        return u"Devam et"_s;
    return category ? categoryTitle(*category) : u"Kategori"_s;
}

QString categoryTitle(const Category& category)
{
    const ParsedName& parsed = category.parsed();
    return parsed.prefix ? *parsed.prefix + u" · "_s + parsed.name : parsed.name;
}

QString vodSearchHint(VodKind kind, qsizetype itemCount)
{
    return QString::number(itemCount) + (kind == VodKind::movies ? u" filmde ara"_s : u" dizide ara"_s);
}

QString vodEmptyQueryHint(VodKind kind)
{
    return (kind == VodKind::movies ? u"Film"_s : u"Dizi"_s) + u" adı yaz.\nTürkçe karakter şart değil."_s;
}

QString vodEmptyLibraryText(VodKind kind)
{
    // QString::toLower ignores the locale. That suits both titles, since neither holds a capital
    // I, which Turkish lower-cases differently.
    return u"Bu listede "_s + vodTitle(kind).toLower() + u" yok."_s;
}

QString vodXtreamOnlyText(VodKind kind)
{
    return vodTitle(kind) + u" yalnızca Xtream (kullanıcı adı + şifre) ile eklenen listelerde görünür."_s;
}

QString vodEmptySelectionText(const QString& key)
{
    return key == u"__fav"_s ? u"Henüz favori yok.\nAfişe sağ tıklayarak ekleyebilirsin."_s
                             : u"Burada içerik yok."_s;
}

QString vodProblemText(const QString& errorText, bool listExpired, std::optional<EpochMs> expiresAt)
{
    // Both conditions are needed: the expired message names a day, so an expired list without a
    // known date keeps the error's text.
    return listExpired && expiresAt ? expiredListMessage(*expiresAt) : errorText;
}

QString expiredListMessage(EpochMs expiresAt)
{
    // Local time decides the day shown: an end at 22:30 UTC on 4 January reads 05.01.2025 at
    // UTC+3.
    const QString date = QDateTime::fromMSecsSinceEpoch(expiresAt, Qt::LocalTime).toString(u"dd.MM.yyyy"_s);
    return u"Liste hesabının süresi "_s + date
        + u" tarihinde dolmuş. Yenilemek için liste sağlayıcınla görüş."_s;
}

QString ratingText(std::optional<double> rating)
{
    // Only an absent rating gives empty text; a present 0 reads "★ 0.0". QString::number writes a
    // decimal point in every locale.
    return rating ? u"★ "_s + QString::number(*rating, 'f', 1) : QString();
}

QString posterCardSubtitle(const Movie& movie)
{
    return joinPresent({ yearText(movie.year()), ratingText(movie.rating()) }, u"  "_s);
}

QString posterCardSubtitle(const Series& series)
{
    return joinPresent({ yearText(series.year()), ratingText(series.rating()) }, u"  "_s);
}

QString posterRowSubtitle(const Movie& movie)
{
    return yearText(movie.year());
}

QString posterRowSubtitle(const Series& series)
{
    // "Dizi" is never empty, so a series without a year reads "Dizi" with no separator.
    return joinPresent({ yearText(series.year()), u"Dizi"_s }, u" · "_s);
}

QStringList movieFacts(const Movie& movie, const MovieInfo& info)
{
    const QString duration = info.duration ? formatDuration(*info.duration) : QString();
    return facts(u"Film"_s, movie.year(), duration, movie.rating());
}

QStringList seriesFacts(const Series& series, qsizetype seasonCount)
{
    // A count of 0 becomes an empty string, which facts leaves out, instead of "0 sezon".
    const QString seasons = seasonCount > 0 ? QString::number(seasonCount) + u" sezon"_s : QString();
    return facts(u"Dizi"_s, series.year(), seasons, series.rating());
}

QString moviePlayLabel(std::optional<std::chrono::seconds> remaining)
{
    // The presence of a value picks the label, not its size, so a caller with nothing to resume
    // must pass nullopt.
    return remaining ? u"Devam et · "_s + formatDuration(*remaining) + u" kaldı"_s : u"İzle"_s;
}

QString favoriteToggledText(const QString& displayName, bool isFavoriteNow)
{
    return isFavoriteNow ? displayName + u" favorilere eklendi"_s : u"Favorilerden çıkarıldı"_s;
}

QString episodeLine(const Episode& episode, bool finished)
{
    QStringList parts { u"Bölüm "_s + QString::number(episode.episodeNum) };
    if (episode.duration)
        parts.append(formatDuration(*episode.duration));
    if (finished)
        parts.append(u"İzlendi"_s);
    return parts.join(u" · "_s);
}

QString seasonChipLabel(int season)
{
    return u"Sezon "_s + QString::number(season);
}

QString seriesInfoFailedText(const QString& friendlyText)
{
    return u"Bölümler yüklenemedi. "_s + friendlyText;
}

QString moviePlayLabel(const std::optional<ProgressEntry>& entry)
{
    // The entry is tested before resumable() and remaining() are called on it. The conditional
    // yields an optional time, so this calls the other overload and not itself.
    return moviePlayLabel(entry && entry->resumable() ? std::optional(entry->remaining()) : std::nullopt);
}

} // namespace orvia
