/*
 * Builds a snapshot of one movie from the VOD library, its saved progress and details fetched by a
 * coroutine. A change of state or id forgets the movie and calls rebuild(), which looks it up,
 * asks for details if needed and shows the result; a notification from the VOD state takes the
 * same path without forgetting. A generation number ties a running request to the movie it was
 * made for. The play actions read the held movie and the details loaded so far, not the snapshot.
 */
#include "state/movie_detail_flow.h"

#include "core/logging.h"
#include "core/progress_entry.h"
#include "core/vod_labels.h"
#include "services/detached.h"
#include "state/vod_requests.h"
#include "state/vod_state.h"

using namespace Qt::StringLiterals;

namespace orvia {

namespace {

// What the VOD state answers for a failure, or a server that knows nothing more.
bool isEmpty(const MovieInfo& info)
{
    // One known field is enough to count as an answer, so details with nothing but a poster are
    // not asked for again.
    return !info.plot && !info.cast && !info.director && !info.genre && !info.releaseDate && !info.duration
        && !info.backdrop && !info.poster;
}

} // namespace

MovieDetailFlow::MovieDetailFlow(QObject* parent)
    : QObject(parent)
{
}

MovieDetailFlow::~MovieDetailFlow() = default;

VodState* MovieDetailFlow::vodState() const
{
    return m_vodState;
}

void MovieDetailFlow::setVodState(VodState* vodState)
{
    if (m_vodState == vodState)
        return;
    disconnect(m_vodConnection);
    m_vodState = vodState;
    if (m_vodState)
        m_vodConnection = connect(m_vodState, &VodState::changed, this, &MovieDetailFlow::rebuild);
    Q_EMIT vodStateChanged();
    // Has to precede rebuild(): the lookup keeps the held movie when it finds none, so the old one
    // would otherwise stay on screen.
    forgetMovie();
    rebuild();
}

void MovieDetailFlow::setItemId(const QString& itemId)
{
    if (m_itemId == itemId)
        return;
    m_itemId = itemId;
    Q_EMIT itemIdChanged();
    forgetMovie();
    rebuild();
}

// Another state or id: the movie and its details are looked up anew, and an
// answer under way belongs to the old one.
void MovieDetailFlow::forgetMovie()
{
    m_movie = {};
    m_info.reset();
    m_infoPending = false;
    // Makes fetchInfo() drop the answer still under way. The pending flag is already cleared, so
    // the new movie can be asked for at once.
    ++m_generation;
}

void MovieDetailFlow::classBegin()
{
    // While this is false, the setters store their values and rebuild() returns early. An object
    // made in C++ starts with true and rebuilds on each change.
    m_complete = false;
}

void MovieDetailFlow::componentComplete()
{
    m_complete = true;
    rebuild();
}

std::optional<ProgressEntry> MovieDetailFlow::entry() const
{
    const Movie* held = movie();
    return held && m_vodState ? m_vodState->progressOf(held->id()) : std::nullopt;
}

QList<VodItemRequest> MovieDetailFlow::playRequests() const
{
    const Movie* held = movie();
    if (!held || !m_vodState || !m_vodState->playlistId())
        return {};
    // Play does not wait for the details: until they arrive, the request is built with empty ones.
    return { movieRequest(*held, m_vodState->movieUrl(*held), m_info.value_or(MovieInfo::empty())) };
}

double MovieDetailFlow::playStart() const
{
    return double(resumeStart(entry()).count());
}

void MovieDetailFlow::play()
{
    const QList<VodItemRequest> items = playRequests();
    if (!items.isEmpty())
        Q_EMIT playRequested(items, playStart());
}

void MovieDetailFlow::restart()
{
    const QList<VodItemRequest> items = playRequests();
    if (!items.isEmpty())
        Q_EMIT playRequested(items, 0);
}

void MovieDetailFlow::toggleFavorite()
{
    if (const Movie* held = movie(); held && m_vodState)
        m_vodState->toggleFavorite(*held);
}

// The order matters: the request needs the movie just looked up, and show() needs the pending flag
// to report loading in the same pass.
void MovieDetailFlow::rebuild()
{
    if (!m_complete)
        return;
    lookUpMovie();
    requestInfoIfNeeded();
    show();
}

// A reload of the library hands out new records: the movie is looked up
// again, and the one held stays while the new library lacks it.
void MovieDetailFlow::lookUpMovie()
{
    if (!m_vodState)
        return;
    const Library<Movie>& library = m_vodState->movies();
    if (const Movie* found = library.byId(m_itemId))
        m_movie = VodItems<Movie>(library.catalog(), { found });
}

// Asked again only after an empty answer: the VOD state keeps answers, and a
// failure reached this flow as the empty details.
void MovieDetailFlow::requestInfoIfNeeded()
{
    const Movie* held = movie();
    if (!held || !m_vodState || !m_vodState->playlistId() || m_infoPending || (m_info && !isEmpty(*m_info)))
        return;
    // Set before the coroutine starts, because it runs at once and may clear the flag before it
    // first suspends.
    m_infoPending = true;
    startDetached(this, fetchInfo(m_movie, ++m_generation), lcXtream, u"Movie details"_s);
}

// The movie is taken by value, so its catalogue outlives a library reload during the wait.
QCoro::Task<> MovieDetailFlow::fetchInfo(VodItems<Movie> held, quint64 generation)
{
    const QPointer<MovieDetailFlow> self(this);
    MovieInfo info = co_await m_vodState->movieInfo(held.at(0));
    // A late answer must leave the pending flag alone, as it may belong to a newer request.
    // Example: a request runs as 5, another id raises the number to 6 and its own request to 7;
    // the answer for 5 ends here.
    if (!self || generation != m_generation)
        co_return;
    m_infoPending = false;
    m_info = std::move(info);
    // Calls show() and not rebuild(), which would ask again at once after an empty answer and
    // could go on without end.
    show();
}

void MovieDetailFlow::show()
{
    Shown shown;
    if (const Movie* held = movie()) {
        const MovieInfo& info = m_info ? *m_info : MovieInfo::empty();
        const std::optional<ProgressEntry> progress = entry();
        const bool resumable = progress && progress->resumable();
        shown.found = true;
        shown.title = held->displayName().toQString();
        shown.posterUrl = info.poster && !info.poster->isEmpty() ? *info.poster : held->poster().toQString();
        shown.facts = movieFacts(*held, info);
        shown.quality = held->quality().toQString();
        // A repeated request after an empty answer does not bring the loading state back, since
        // m_info is set by then.
        shown.loading = m_infoPending && !m_info;
        shown.plot = info.plot.value_or(QString());
        shown.genre = info.genre.value_or(QString());
        shown.cast = info.cast.value_or(QString());
        shown.director = info.director.value_or(QString());
        shown.playLabel = moviePlayLabel(progress);
        shown.resumable = resumable;
        shown.progressFraction = resumable ? progress->fraction() : 0;
        shown.favorite = m_vodState && m_vodState->isFavorite(*held);
    }
    // The VOD state also notifies about other items; an equal snapshot spares QML the update.
    if (shown == m_shown)
        return;
    m_shown = std::move(shown);
    Q_EMIT shownChanged();
}

} // namespace orvia
