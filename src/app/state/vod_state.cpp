/*
 * Keeps the VOD libraries, lists, progress and details in step with the playlist the application
 * state reports as ready. A change there reaches sync(), which for a new id clears the old data in
 * resetFor() and starts load(). That opens the preferences store, adopts the lists and, for an
 * Xtream playlist, runs loadKind() for each kind, which ends in finishKind() or failKind().
 * Signals go out through m_notifier. The load coroutines check after each wait of their own that
 * the object still exists and holds the same playlist.
 */
#include "state/vod_state.h"

#include "core/errors.h"
#include "core/logging.h"
#include "services/catalog_loader.h"
#include "services/detached.h"
#include "services/load_cancel.h"
#include "services/prefs_store.h"
#include "services/worker.h"
#include "state/app_state.h"

#include <QCoreApplication>
#include <QQmlEngine>

#include <type_traits>

namespace orvia {

using namespace Qt::StringLiterals;

namespace {

// Turns null by itself when the object is deleted, so the post routine in create() then deletes
// nothing.
QPointer<VodState> instance;

template <class Item> const QString& loadFallback()
{
    // Static because the function returns a reference, which must outlive the call.
    static const QString movies = u"Filmler yüklenemedi"_s;
    static const QString series = u"Diziler yüklenemedi"_s;
    return std::is_same_v<Item, Movie> ? movies : series;
}

template <class Item>
QCoro::Task<Catalog<Item>> fetch(
    const CatalogLoader& loader, const PlaylistSource& source, std::shared_ptr<LoadCancel> cancel)
{
    // The branch has to be chosen at compile time: the other one returns a task for a different
    // item type and would not compile here.
    if constexpr (std::is_same_v<Item, Movie>)
        return loader.movies(source, std::move(cancel));
    else
        return loader.series(source, std::move(cancel));
}

bool isListExpired(const std::exception_ptr& error)
{
    // An exception_ptr shows its type only by being rethrown and caught. The pointer must not be
    // null.
    try {
        std::rethrow_exception(error);
    } catch (const ListExpiredException&) {
        return true;
    } catch (...) {
        return false;
    }
}

// The kind an item id names: "m…" movies, "s…" series.
VodKind kindOfId(const QString& itemId)
{
    // Whatever does not start with "s" counts as a movie, an empty id included: "s42" is a series,
    // "m42" a movie.
    return itemId.startsWith(u's') ? VodKind::series : VodKind::movies;
}

} // namespace

VodState::VodState(AppState* app, QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_notifier([this] { Q_EMIT changed(); })
{
    VodProgressPort::setForPlayers(this);
    if (m_app)
        connect(m_app, &AppState::changed, this, &VodState::sync);
    // A playlist that was ready before the connection sends no signal for it, so it is picked up
    // here.
    sync();
}

VodState::~VodState()
{
    dispose();
    if (m_cancel)
        m_cancel->cancel();
    // Another instance may have registered itself since; its pointer must stay.
    if (VodProgressPort::forPlayers() == this)
        VodProgressPort::setForPlayers(nullptr);
}

VodState* VodState::create(QQmlEngine* qmlEngine, QJSEngine* jsEngine)
{
    if (!instance) {
        AppState* app = AppState::create(qmlEngine, jsEngine);
        instance = new VodState(app, QCoreApplication::instance());
        // The engine must not delete the object, because later calls hand out the same pointer.
        QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
        // Before the application state, which was registered earlier.
        qAddPostRoutine([] { delete instance.data(); });
    }
    return instance;
}

void VodState::dispose()
{
    if (m_app)
        disconnect(m_app, &AppState::changed, this, &VodState::sync);
}

// ---- Following the application state ---------------------------------------

void VodState::sync()
{
    // Without an application state there is no id, which is handled like having no playlist.
    const std::optional<qint64> id = m_app ? m_app->readyPlaylistId() : std::nullopt;
    // The signal also comes for changes that leave the playlist as it is; those must not drop the
    // data and load it again.
    if (id == m_playlistId)
        return;
    // Has to come before load(), which works with the id and the cancel handle set here.
    resetFor(id);
    if (id)
        startDetached(this, load(), lcPlaylist, u"VOD load"_s);
}

// Everything of the playlist held goes, its lists included: nothing of one
// playlist may be written under the id of the next.
void VodState::resetFor(std::optional<qint64> id)
{
    if (m_cancel)
        m_cancel->cancel();
    // Each playlist gets a handle of its own, so cancelling the old transfers cannot stop the new
    // ones.
    m_cancel = id ? LoadCancel::make() : nullptr;
    const auto batch = m_notifier.batch();
    m_notifier.assign(m_playlistId, id, this, &VodState::playlistIdChanged);
    // Asked before clear(), after which it could no longer be told whether anything was held.
    if (!m_movies.library().isEmpty() || !m_series.library().isEmpty())
        m_notifier.announce(this, &VodState::librariesChanged);
    m_movies.clear();
    m_series.clear();
    setError<Movie>(QString());
    setError<Series>(QString());
    setLoading<Movie>(false);
    setLoading<Series>(false);
    setListExpired(false);
    // The empty lists have no store, so a favourite toggled before adoptLists() runs is not
    // written under the old playlist.
    m_prefs = VodPrefs();
    m_notifier.announce(this, &VodState::favoritesChanged);
    m_progress.reset();
    m_notifier.announce(this, &VodState::progressChanged);
    m_details.clear();
}

// ---- Loads ------------------------------------------------------------------

QCoro::Task<> VodState::load(bool force)
{
    const QPointer<VodState> self(this);
    // A copy, since the member may name another playlist by the time a wait ends; holds() compares
    // the two.
    const std::optional<qint64> playlistId = m_playlistId;
    if (!playlistId || !m_app || !m_app->active())
        co_return;
    // Copied as well: the active playlist can change while the store opens.
    const PlaylistSource source = *m_app->active();
    QCoro::Task<std::shared_ptr<PrefsStore>> opening = m_app->preferences();
    std::shared_ptr<PrefsStore> store = co_await std::move(opening);
    if (!self || !holds(*playlistId) || !m_app)
        co_return;
    // Done before the type check below, so that an M3U playlist gets its lists and progress too.
    adoptLists(*playlistId, std::move(store));

    const std::optional<PlaylistSource>& active = m_app->active();
    if (!active || active->type != SourceType::xtream)
        co_return;
    if (force)
        m_details.clear();
    // Must precede the two tasks: they start running when created, and a loading flag set
    // afterwards could overwrite the result of one that had already finished.
    beginLoads();

    // Both tasks are created before the first is awaited, so the downloads overlap; the awaits
    // below only wait for both to end.
    QCoro::Task<> movies = loadKind<Movie>(*playlistId, source);
    QCoro::Task<> series = loadKind<Series>(*playlistId, source);
    co_await std::move(movies);
    co_await std::move(series);
}

void VodState::reload()
{
    startDetached(this, load(true), lcPlaylist, u"VOD reload"_s);
}

void VodState::adoptLists(qint64 playlistId, std::shared_ptr<PrefsStore> store)
{
    const auto batch = m_notifier.batch();
    // Comes first because the two kinds take their hidden sets from it. The store is copied here
    // and moved only into its last user below.
    m_prefs = VodPrefs(store, playlistId);
    m_movies.setHidden(m_prefs.hidden(VodKind::movies));
    m_series.setHidden(m_prefs.hidden(VodKind::series));
    m_progress = std::make_shared<WatchProgress>(std::move(store), playlistId);
    m_notifier.announce(this, &VodState::favoritesChanged);
    m_notifier.announce(this, &VodState::hiddenChanged);
    m_notifier.announce(this, &VodState::progressChanged);
}

void VodState::beginLoads()
{
    const auto batch = m_notifier.batch();
    setLoading<Movie>(true);
    setLoading<Series>(true);
    setError<Movie>(QString());
    setError<Series>(QString());
    setListExpired(false);
}

template <class Item> QCoro::Task<> VodState::loadKind(qint64 playlistId, PlaylistSource source)
{
    const QPointer<VodState> self(this);
    // Held for the whole load: the loader and its HTTP manager stay alive.
    const std::shared_ptr<const CatalogLoader> loader = m_app->loader();
    std::exception_ptr error;
    try {
        // Named tasks, awaited apart: GCC 12 mishandles temporaries (a
        // lambda capture above all) inside a co_await expression.
        QCoro::Task<Catalog<Item>> download = fetch<Item>(*loader, source, m_cancel);
        Catalog<Item> catalog = co_await std::move(download);
        if (!self || !holds(playlistId))
            co_return;
        // Indexing a few hundred thousand items takes a while: not on this thread.
        auto indexing = onWorker([catalog = std::move(catalog)]() mutable {
            return std::make_unique<Library<Item>>(std::move(catalog));
        });
        std::unique_ptr<Library<Item>> library = co_await std::move(indexing);
        if (!self || !holds(playlistId)) {
            // A library that came too late is handed to the worker, so that freeing its many items
            // does not hold up this thread.
            releaseOnWorker(std::move(library));
            co_return;
        }
        finishKind<Item>(std::move(library));
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    // An error from a playlist no longer held is dropped, so a transfer that fails after a switch
    // does not show as an error of the next playlist.
    if (!self || !holds(playlistId))
        co_return;
    failKind<Item>(error);
}

template <class Item> void VodState::finishKind(std::unique_ptr<Library<Item>> library)
{
    const VodKind kind = std::is_same_v<Item, Movie> ? VodKind::movies : VodKind::series;
    const auto batch = m_notifier.batch();
    // The hidden set is read now, not when the load began, so a category hidden during the
    // download counts.
    kindState<Item>().adopt(std::move(library), m_prefs.hidden(kind));
    m_notifier.announce(this, &VodState::librariesChanged);
    // The favourites that the new library holds may differ.
    m_notifier.announce(this, &VodState::favoritesChanged);
    setLoading<Item>(false);
}

template <class Item> void VodState::failKind(const std::exception_ptr& error)
{
    // The log gets the error's own text, while the screens get the friendlier one set below.
    qCWarning(lcXtream).noquote() << u"vod error: "_s + errorText(error);
    const auto batch = m_notifier.batch();
    setError<Item>(friendlyError(error, loadFallback<Item>()));
    // Both kinds share this flag, so it is only ever raised here: a movie load that fails for
    // another reason must not clear what the series load found. beginLoads() and resetFor() lower
    // it.
    if (isListExpired(error))
        setListExpired(true);
    setLoading<Item>(false);
}

template <class Item> VodKindState<Item>& VodState::kindState()
{
    if constexpr (std::is_same_v<Item, Movie>)
        return m_movies;
    else
        return m_series;
}

template <class Item> void VodState::setLoading(bool loading)
{
    m_notifier.assign(kindState<Item>().loading, loading, this, &VodState::statusChanged);
}

template <class Item> void VodState::setError(QString error)
{
    m_notifier.assign(kindState<Item>().error, std::move(error), this, &VodState::statusChanged);
}

void VodState::setListExpired(bool expired)
{
    m_notifier.assign(m_listExpired, expired, this, &VodState::statusChanged);
}

// ---- Favourites, hidden categories, newest items ----------------------------

bool VodState::isFavorite(const QString& itemId) const
{
    return m_prefs.isFavorite(kindOfId(itemId), itemId);
}

bool VodState::toggleFavorite(const QString& itemId)
{
    const bool favorite = m_prefs.toggleFavorite(kindOfId(itemId), itemId);
    m_notifier.announce(this, &VodState::favoritesChanged);
    return favorite;
}

void VodState::setCategoriesHidden(VodKind kind, const QStringList& categoryIds, bool hidden)
{
    // The lists change first, since the set passed on below is read back from them.
    m_prefs.setHidden(kind, categoryIds, hidden);
    if (kind == VodKind::movies)
        m_movies.setHidden(m_prefs.hidden(kind));
    else
        m_series.setHidden(m_prefs.hidden(kind));
    m_movies.forgetRecent();
    m_series.forgetRecent();
    m_notifier.announce(this, &VodState::hiddenChanged);
}

VodItems<Movie> VodState::recentMovies(qsizetype limit) const
{
    // The adult switch is read at every call; without an application state it counts as off.
    return m_movies.recent(m_app && m_app->showAdult(), limit);
}

VodItems<Series> VodState::recentSeries(qsizetype limit) const
{
    return m_series.recent(m_app && m_app->showAdult(), limit);
}

// ---- Watch progress ---------------------------------------------------------

QList<ProgressEntry> VodState::continueWatching() const
{
    return m_progress ? m_progress->continueWatching() : QList<ProgressEntry>();
}

std::optional<ProgressEntry> VodState::progressOf(const QString& key) const
{
    if (!m_progress)
        return std::nullopt;
    const ProgressEntry* entry = m_progress->find(key);
    // Returns a copy, so the caller does not depend on an entry that later saves or a playlist
    // change may alter or remove.
    return entry ? std::optional<ProgressEntry>(*entry) : std::nullopt;
}

void VodState::announceProgress()
{
    m_notifier.announce(this, &VodState::progressChanged);
}

// The store is the one of the playlist held when the call began: an entry
// never lands in the next playlist's progress.
QCoro::Task<> VodState::saveProgress(ProgressEntry entry, bool notify)
{
    const QPointer<VodState> self(this);
    // The local pointer keeps the progress alive until the write ends, even when resetFor() drops
    // the member meanwhile. A failed save leaves through the co_await, so no announcement follows
    // it.
    if (const std::shared_ptr<WatchProgress> progress = m_progress)
        co_await progress->save(entry);
    if (self && notify)
        announceProgress();
}

QCoro::Task<> VodState::dismissProgress(ProgressEntry entry)
{
    const QPointer<VodState> self(this);
    if (const std::shared_ptr<WatchProgress> progress = m_progress)
        co_await progress->dismiss(entry);
    // Only the object is checked, not the playlist: after a switch the signal merely makes
    // observers read the current progress again.
    if (self)
        announceProgress();
}

QCoro::Task<> VodState::dismissAllProgress()
{
    const QPointer<VodState> self(this);
    if (const std::shared_ptr<WatchProgress> progress = m_progress)
        co_await progress->dismissAll();
    if (self)
        announceProgress();
}

// ---- Details and stream addresses -------------------------------------------

XtreamClient VodState::client() const
{
    // The next line dereferences both, so each caller below shares this precondition.
    Q_ASSERT_X(m_app && m_app->active(), "VodState", "an active playlist is needed");
    return m_app->loader()->xtream(*m_app->active());
}

QCoro::Task<MovieInfo> VodState::movieInfo(const Movie& movie)
{
    // The client is made anew for each call, so it belongs to the playlist active at that moment.
    return m_details.movieInfo(client(), movie);
}

QCoro::Task<SeriesInfo> VodState::seriesInfo(const Series& series)
{
    return m_details.seriesInfo(client(), series);
}

QString VodState::movieUrl(const Movie& movie) const
{
    return client().movieUrl(movie);
}

QString VodState::episodeUrl(const Episode& episode) const
{
    return client().episodeUrl(episode);
}

} // namespace orvia
