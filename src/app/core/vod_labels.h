#pragma once

#include "models.h"
#include "progress_entry.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// The texts of the VOD browser and the detail screens. The search's
// no-results text and its category chips are those of the live search
// (noResultsText and categoryChipLabel in core/live_labels).
namespace orvia {

// "Filmler" or "Diziler".
QString vodTitle(VodKind kind);

// The label of a browser selection: "Tüm filmler"/"Tüm diziler" ("__all"),
// "Favoriler" ("__fav"), "Son eklenenler"/"Yeni bölüm gelenler" ("__new"),
// "Devam et" ("__cont"); for a category id the category's title, "Kategori"
// when `category` (looked up by the caller) is null.
QString vodSelectionLabel(VodKind kind, const QString& key, const Category* category);
// A category's cleaned name, behind its prefix and " · " when it has one.
QString categoryTitle(const Category& category);

// The search field's hint: the library's size and " filmde ara"/" dizide ara".
QString vodSearchHint(VodKind kind, qsizetype itemCount);
// "Film adı yaz.\nTürkçe karakter şart değil." (or "Dizi ...").
QString vodEmptyQueryHint(VodKind kind);
// "Bu listede filmler yok." / "Bu listede diziler yok.".
QString vodEmptyLibraryText(VodKind kind);
// Movies and series exist only for Xtream lists: the title and why.
QString vodXtreamOnlyText(VodKind kind);
// An empty grid: the favourites hint for "__fav", else "Burada içerik yok.".
QString vodEmptySelectionText(const QString& key);

// The message of a failed load with nothing to show: the error's text, or,
// when the list's account ended on a known date, the expired-list message.
QString vodProblemText(const QString& errorText, bool listExpired, std::optional<EpochMs> expiresAt);
// "Liste hesabının süresi 05.01.2025 tarihinde dolmuş. ..." (local date).
QString expiredListMessage(EpochMs expiresAt);

// "★ 7.5": the rating with one decimal; empty when unrated.
QString ratingText(std::optional<double> rating);
// A grid card's second line: the year and the rating, joined by two spaces.
QString posterCardSubtitle(const Movie& movie);
QString posterCardSubtitle(const Series& series);
// A poster row card's second line: the year, and "Dizi" for a series, joined by " · ".
QString posterRowSubtitle(const Movie& movie);
QString posterRowSubtitle(const Series& series);

// "Film", the year, the running time and the rating, each when known.
QStringList movieFacts(const Movie& movie, const MovieInfo& info);
// "Dizi", the year, "N sezon" (with seasons) and the rating, each when known.
QStringList seriesFacts(const Series& series, qsizetype seasonCount);

// The movie's play button: "İzle", or with time left of a resumable entry
// "Devam et · " + that time + " kaldı".
QString moviePlayLabel(std::optional<std::chrono::seconds> remaining);
QString moviePlayLabel(const std::optional<ProgressEntry>& entry);

// The transient message after toggling a favourite.
QString favoriteToggledText(const QString& displayName, bool isFavoriteNow);
// An episode tile's first line: "Bölüm N", the running time when known and
// "İzlendi" when watched to the end, joined by " · ".
QString episodeLine(const Episode& episode, bool finished);
// A season's choice chip: "Sezon " and its number.
QString seasonChipLabel(int season);
// The series screen's failed episode list, with the error's user-facing text.
QString seriesInfoFailedText(const QString& friendlyText);

} // namespace orvia
