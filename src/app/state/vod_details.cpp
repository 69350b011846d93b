#include "state/vod_details.h"

#include "core/errors.h"
#include "core/logging.h"

namespace orvia {

using namespace Qt::StringLiterals;

namespace {

// The pending result under id, started with `request` when there is none.
// A failed request leaves the cache, unless the cache was emptied or holds a
// newer request by then.
template <class Info, class Request>
std::shared_ptr<SharedPending<Info>> pendingFor(
    const std::shared_ptr<VodDetails::Cache<Info>>& cache, qint64 id, Request request)
{
    if (const auto found = cache->constFind(id); found != cache->constEnd())
        return *found;
    auto slot = std::make_shared<std::weak_ptr<SharedPending<Info>>>();
    const std::weak_ptr weakCache = cache;
    auto pending
        = SharedPending<Info>::start(request(), [weakCache, id, slot](const std::exception_ptr& error) {
              if (!error)
                  return;
              qCWarning(lcXtream).noquote() << u"vod error: "_s + errorText(error);
              const auto owner = weakCache.lock();
              if (owner && owner->value(id) == slot->lock())
                  owner->remove(id);
          });
    *slot = pending;
    cache->insert(id, pending);
    return pending;
}

QCoro::Task<MovieInfo> movieOutcome(std::shared_ptr<SharedPending<MovieInfo>> pending)
{
    std::optional<MovieInfo> info;
    try {
        QCoro::Task<MovieInfo> answer = SharedPending<MovieInfo>::wait(std::move(pending));
        info = co_await std::move(answer);
    } catch (...) {
        // Logged when it settled; the detail screen shows what the list gave.
    }
    co_return info.value_or(MovieInfo::empty());
}

} // namespace

VodDetails::VodDetails()
    : m_caches(std::make_shared<Caches>())
{
}

QCoro::Task<MovieInfo> VodDetails::movieInfo(const XtreamClient& client, const Movie& movie)
{
    const std::shared_ptr<MovieCache> cache(m_caches, &m_caches->movies);
    return movieOutcome(
        pendingFor<MovieInfo>(cache, movie.streamId(), [&] { return client.movieInfo(movie); }));
}

QCoro::Task<SeriesInfo> VodDetails::seriesInfo(const XtreamClient& client, const Series& series)
{
    const std::shared_ptr<SeriesCache> cache(m_caches, &m_caches->series);
    return SharedPending<SeriesInfo>::wait(
        pendingFor<SeriesInfo>(cache, series.seriesId(), [&] { return client.seriesInfo(series); }));
}

void VodDetails::clear()
{
    m_caches->movies.clear();
    m_caches->series.clear();
}

} // namespace orvia
