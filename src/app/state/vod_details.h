#pragma once

#include "core/models.h"
#include "services/xtream_client.h"
#include "state/shared_pending.h"

#include <QHash>

#include <QCoroTask>

#include <memory>

namespace orvia {

// The movie and series details asked for so far, by stream id and series id.
// Each id is asked once: a second call while the first is under way shares
// its answer. A failure is never kept, so the next call asks again; a movie's
// failure gives its callers the empty details, a series' failure reaches
// them. Emptying forgets answers and pending requests alike (a request under
// way still answers its callers but is kept nowhere). GUI thread only.
class VodDetails {
public:
    VodDetails();

    QCoro::Task<MovieInfo> movieInfo(const XtreamClient& client, const Movie& movie);
    QCoro::Task<SeriesInfo> seriesInfo(const XtreamClient& client, const Series& series);
    void clear();

    template <class Info> using Cache = QHash<qint64, std::shared_ptr<SharedPending<Info>>>;

private:
    using MovieCache = Cache<MovieInfo>;
    using SeriesCache = Cache<SeriesInfo>;
    struct Caches {
        Cache<MovieInfo> movies;
        Cache<SeriesInfo> series;
    };

    // Shared with the settle callbacks, which may run after this part is gone.
    std::shared_ptr<Caches> m_caches;
};

} // namespace orvia
