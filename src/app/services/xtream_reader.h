#pragma once

#include "core/models.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Readers of Xtream player API answers: a body in, records out. Pure; every
// call uses its own JSON parser, so any thread may call them (the client runs
// large bodies on a worker). Catalogue readers derive every record's names and
// keys before returning, so the result can be handed to another thread.
//
// Bodies are UTF-8 JSON; malformed UTF-8 is read as U+FFFD. A body that is not
// JSON fails with XtreamException("Sunucu geçersiz yanıt verdi"): the whole
// structure is checked, and every value a reader uses; values it skips are
// not looked into. Catalogue answers that are the account object instead of
// a list fail with ListExpiredException; any other non-list answer gives an
// empty catalogue.
//
// Catalogue readers keep the body as the catalogue's source and their texts
// point into it: escaped strings are unescaped where they stand (never
// longer than their escaped form). A body shared with someone else is copied
// first; pass it moved to avoid that.
namespace orvia::xtream {

// A category as the provider lists it; ids are compared as text.
struct ListedCategory {
    QString id;
    QString name;
    friend bool operator==(const ListedCategory&, const ListedCategory&) = default;
};

// How live channels are addressed: prefix is server + "/live/" + the
// credential path + "/", the stream id and "." + extension follow.
struct LiveAddress {
    QByteArray prefix;
    QByteArray extension;
};

// Categories in answer order; a repeated id replaces the name in place.
QList<ListedCategory> readCategories(QByteArray body);

Catalog<Channel> readLiveStreams(
    QByteArray body, const QList<ListedCategory>& categories, const LiveAddress& address);
Catalog<Movie> readMovies(QByteArray body, const QList<ListedCategory>& categories);
Catalog<Series> readSeries(QByteArray body, const QList<ListedCategory>& categories);

// The account answer. Fails with XtreamException for a refused login and for
// a banned or disabled account.
AccountInfo readAccount(QByteArray body);

// The series' own plot and genre fill in what the details leave out.
SeriesInfo readSeriesInfo(
    QByteArray body, const std::optional<QString>& seriesPlot, const std::optional<QString>& seriesGenre);
// The movie's own poster fills in a missing one.
MovieInfo readMovieInfo(QByteArray body, const std::optional<QString>& moviePoster);
QList<EpgEntry> readShortEpg(QByteArray body);

// The message of an ended account; the date (dd.MM.yyyy, local time) when known.
QString expiredAccountMessage(std::optional<EpochMs> end);

} // namespace orvia::xtream
