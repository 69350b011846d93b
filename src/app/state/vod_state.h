#pragma once

#include "core/library.h"
#include "core/models.h"
#include "services/watch_progress.h"
#include "state/change_notifier.h"
#include "state/vod_details.h"
#include "state/vod_items.h"
#include "state/vod_kind_state.h"
#include "state/vod_prefs.h"
#include "state/vod_progress_port.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace orvia {

class AppState;
class LoadCancel;

// The video-on-demand side of the active playlist: the movie and series
// libraries with their loads, the favourite movies and series, the hidden VOD
// categories, the watch progress, the movie and series details asked for so
// far, and the stream addresses of movies and episodes.
//
// It follows the application state: whenever that changes, it looks whether
// the playlist that is active in the ready phase is another one, and if so
// drops everything and loads the new one's. A load compares the playlist it
// started for with the current one after every wait and drops its results
// when they differ, so two playlists never mix. Movies and series exist only
// for Xtream playlists; an M3U playlist still has its favourites, hidden
// categories and progress.
//
// Every change announces its property's signal and then changed(), once per
// step. It is the VOD players' progress port while it exists. GUI thread only;
// member coroutines look at their object again after every co_await.
class VodState : public QObject, public VodProgressPort {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // 0 while no playlist is held.
    Q_PROPERTY(qint64 playlistId READ playlistIdOrZero NOTIFY playlistIdChanged FINAL)
    Q_PROPERTY(bool moviesLoading READ moviesLoading NOTIFY statusChanged FINAL)
    Q_PROPERTY(bool seriesLoading READ seriesLoading NOTIFY statusChanged FINAL)
    // Empty when the last load of the kind went well.
    Q_PROPERTY(QString moviesError READ moviesError NOTIFY statusChanged FINAL)
    Q_PROPERTY(QString seriesError READ seriesError NOTIFY statusChanged FINAL)
    // The last load failed because the provider account has ended.
    Q_PROPERTY(bool listExpired READ listExpired NOTIFY statusChanged FINAL)
    Q_PROPERTY(int movieCount READ movieCount NOTIFY librariesChanged FINAL)
    Q_PROPERTY(int seriesCount READ seriesCount NOTIFY librariesChanged FINAL)
    Q_PROPERTY(int favoriteMovieCount READ favoriteMovieCount NOTIFY favoritesChanged FINAL)
    Q_PROPERTY(int favoriteSeriesCount READ favoriteSeriesCount NOTIFY favoritesChanged FINAL)
    Q_PROPERTY(int continueWatchingCount READ continueWatchingCount NOTIFY progressChanged FINAL)

public:
    // No default argument: Qt 6.4 builds a default-constructible singleton
    // itself and never calls create().
    VodState(AppState* app, QObject* parent);
    ~VodState() override;

    // Over the process-wide application state; created on the first request
    // and kept by C++.
    static VodState* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // Stops following the application state.
    void dispose();

    // ---- What the screens read
    const std::optional<qint64>& playlistId() const { return m_playlistId; }
    qint64 playlistIdOrZero() const { return m_playlistId.value_or(0); }
    const Library<Movie>& movies() const { return m_movies.library(); }
    const Library<Series>& series() const { return m_series.library(); }
    bool moviesLoading() const { return m_movies.loading; }
    bool seriesLoading() const { return m_series.loading; }
    const QString& moviesError() const { return m_movies.error; }
    const QString& seriesError() const { return m_series.error; }
    bool listExpired() const override { return m_listExpired; }
    int movieCount() const { return int(movies().length()); }
    int seriesCount() const { return int(series().length()); }
    // The favourites the library holds (favoriteMovies(), favoriteSeries()).
    int favoriteMovieCount() const { return int(favoriteMovies().size()); }
    int favoriteSeriesCount() const { return int(favoriteSeries().size()); }
    int continueWatchingCount() const { return int(continueWatching().size()); }
    // Null while no playlist is loaded.
    const WatchProgress* progress() const { return m_progress.get(); }

    // ---- Loads

    // Loads the held playlist's lists and, for an Xtream playlist, both
    // libraries in parallel; force also forgets the details asked so far.
    // Never fails: errors end up in the kinds' error texts.
    QCoro::Task<> load(bool force = false);
    // load(true) for a retry button; its outcome shows in the status.
    Q_INVOKABLE void reload();

    // ---- Favourites and hidden categories

    bool isFavorite(const Movie& movie) const { return m_prefs.isFavorite(VodKind::movies, movie.id()); }
    bool isFavorite(const Series& series) const { return m_prefs.isFavorite(VodKind::series, series.id()); }
    // By item id: "m" + stream id for a movie, "s" + series id for a series.
    Q_INVOKABLE bool isFavorite(const QString& itemId) const;
    bool toggleFavorite(const Movie& movie) { return toggleFavorite(movie.id()); }
    bool toggleFavorite(const Series& series) { return toggleFavorite(series.id()); }
    // True when the item is a favourite afterwards.
    Q_INVOKABLE bool toggleFavorite(const QString& itemId);
    const QStringList& favoriteIds(VodKind kind) const { return m_prefs.favorites(kind); }
    // The favourites in the order they were marked that the library holds;
    // the others stay stored and come back with a library that has them.
    VodItems<Movie> favoriteMovies() const { return m_movies.byIds(m_prefs.favorites(VodKind::movies)); }
    VodItems<Series> favoriteSeries() const { return m_series.byIds(m_prefs.favorites(VodKind::series)); }

    const QSet<QString>& hiddenCategories(VodKind kind) const { return m_prefs.hidden(kind); }
    void setCategoriesHidden(VodKind kind, const QStringList& categoryIds, bool hidden);
    Q_INVOKABLE void setMovieCategoriesHidden(const QStringList& categoryIds, bool hidden)
    {
        setCategoriesHidden(VodKind::movies, categoryIds, hidden);
    }
    Q_INVOKABLE void setSeriesCategoriesHidden(const QStringList& categoryIds, bool hidden)
    {
        setCategoriesHidden(VodKind::series, categoryIds, hidden);
    }

    // ---- Newest items, for the adult switch as it is now
    static constexpr std::size_t RecentLimit = VodKindState<Movie>::RecentLimit;
    VodItems<Movie> recentMovies(qsizetype limit) const;
    VodItems<Series> recentSeries(qsizetype limit) const;

    // ---- Watch progress
    QList<ProgressEntry> continueWatching() const;
    std::optional<ProgressEntry> progressOf(const QString& key) const override;
    // Observers hear of it only when notify is true. A failed write reaches
    // the caller; the entry stays saved in memory.
    QCoro::Task<> saveProgress(ProgressEntry entry, bool notify) override;
    QCoro::Task<> dismissProgress(ProgressEntry entry);
    QCoro::Task<> dismissAllProgress();

    // ---- Details and stream addresses (Xtream playlists)

    // Never fails: a failure gives the empty details and is not kept.
    QCoro::Task<MovieInfo> movieInfo(const Movie& movie);
    // A failure reaches the caller and is not kept.
    QCoro::Task<SeriesInfo> seriesInfo(const Series& series);
    // Need an active playlist; calling them without one is a programming error.
    QString movieUrl(const Movie& movie) const;
    QString episodeUrl(const Episode& episode) const;

Q_SIGNALS:
    // After every notification that changed anything.
    void changed();
    void playlistIdChanged();
    void statusChanged();
    void librariesChanged();
    void favoritesChanged();
    void hiddenChanged();
    void progressChanged();

private:
    void sync();
    void resetFor(std::optional<qint64> id);
    void adoptLists(qint64 playlistId, std::shared_ptr<PrefsStore> store);
    void beginLoads();
    template <class Item> QCoro::Task<> loadKind(qint64 playlistId, PlaylistSource source);
    template <class Item> void finishKind(std::unique_ptr<Library<Item>> library);
    template <class Item> void failKind(const std::exception_ptr& error);
    template <class Item> VodKindState<Item>& kindState();
    template <class Item> void setLoading(bool loading);
    template <class Item> void setError(QString error);
    void setListExpired(bool expired);
    void announceProgress();
    XtreamClient client() const;
    bool holds(qint64 playlistId) const { return m_playlistId == playlistId; }

    QPointer<AppState> m_app;
    ChangeNotifier m_notifier;
    std::optional<qint64> m_playlistId;
    VodKindState<Movie> m_movies;
    VodKindState<Series> m_series;
    bool m_listExpired = false;
    VodPrefs m_prefs;
    // Shared with a progress write under way, which may outlive a playlist change.
    std::shared_ptr<WatchProgress> m_progress;
    VodDetails m_details;
    // Aborts the catalogue transfers of the playlist held, when another is chosen.
    std::shared_ptr<LoadCancel> m_cancel;
};

} // namespace orvia
