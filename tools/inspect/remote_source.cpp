/*
 * Runs coroutine loaders to completion from ordinary blocking code and gathers their results in a
 * CatalogSet. settle() turns an exception thrown by a task into a stored value, and QCoro::waitFor
 * runs the event loop until that value is there, which is why the application object must exist
 * first. The two public functions then either translate the stored exception into `error` and
 * return nothing, or move the catalogs out along with the elapsed time.
 */
#include "remote_source.h"

#include "core/errors.h"
#include "services/catalog_loader.h"
#include "services/xtream_client.h"

#include <QNetworkAccessManager>

#include <QCoroTask>

#include <chrono>
#include <exception>

using namespace Qt::StringLiterals;

namespace orvia::inspect {

namespace {

const QString LoadFailed = u"Liste yüklenemedi"_s;

// A task's value or its failure. QCoro::waitFor loses a failure (and never
// returns), so every awaited task goes through settle() first.
template <class T> struct Settled {
    std::optional<T> value;
    std::exception_ptr error;
};

// Exactly one of the two fields is set at the end, so callers may dereference value once they have
// found error empty. The task is taken by value so that it lives in this coroutine's frame while
// it is awaited.
template <class T> QCoro::Task<Settled<T>> settle(QCoro::Task<T> task)
{
    Settled<T> settled;
    try {
        settled.value = co_await task;
    } catch (...) {
        settled.error = std::current_exception();
    }
    co_return settled;
}

template <class T> Settled<T> wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(settle(std::move(task)));
}

double millisecondsSince(std::chrono::steady_clock::time_point started)
{
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - started;
    return took.count();
}

} // namespace

std::optional<CatalogSet> loadM3uAddress(const QString& address, QString& error)
{
    // Declared before the loader that is given its address, so it is destroyed after it.
    QNetworkAccessManager http;
    const CatalogLoader loader(&http);
    PlaylistSource source;
    source.type = SourceType::m3u;
    source.url = address;

    const auto started = std::chrono::steady_clock::now();
    Settled<Catalog<Channel>> live = wait(loader.load(source));
    if (live.error) {
        error = friendlyError(live.error, LoadFailed);
        return std::nullopt;
    }
    CatalogSet set;
    set.live = std::move(*live.value);
    set.live.data().deriveAll();
    set.parseMs = millisecondsSince(started);
    return set;
}

std::optional<CatalogSet> loadXtreamAccount(
    const QString& server, const QString& username, const QString& password, QString& error)
{
    QNetworkAccessManager http;
    const CatalogLoader loader(&http);
    PlaylistSource source;
    source.type = SourceType::xtream;
    source.url = server;
    source.username = username;
    source.password = password;
    const XtreamClient client = loader.xtream(source);

    const auto started = std::chrono::steady_clock::now();
    // Signing in first lets a bad account end with one message before the three downloads begin.
    // Only the failure matters here; the account details are not used.
    const Settled<AccountInfo> account = wait(client.authenticate());
    if (account.error) {
        error = friendlyError(account.error, LoadFailed);
        return std::nullopt;
    }

    // All three are under way before the first is awaited.
    QCoro::Task<Settled<Catalog<Channel>>> liveTask = settle(client.loadLive());
    QCoro::Task<Settled<Catalog<Movie>>> moviesTask = settle(loader.movies(source));
    QCoro::Task<Settled<Catalog<Series>>> seriesTask = settle(loader.series(source));
    // All three are awaited before any error is looked at, so an early return does not leave a
    // download running on the client and network manager declared above. If several fail, only the
    // first in the order live, movies, series is reported.
    Settled<Catalog<Channel>> live = QCoro::waitFor(liveTask);
    Settled<Catalog<Movie>> movies = QCoro::waitFor(moviesTask);
    Settled<Catalog<Series>> series = QCoro::waitFor(seriesTask);
    if (live.error) {
        error = friendlyError(live.error, LoadFailed);
        return std::nullopt;
    }
    if (movies.error) {
        error = u"Filmler: "_s + friendlyError(movies.error, u"Filmler yüklenemedi"_s);
        return std::nullopt;
    }
    if (series.error) {
        error = u"Diziler: "_s + friendlyError(series.error, u"Diziler yüklenemedi"_s);
        return std::nullopt;
    }
    CatalogSet set;
    set.live = std::move(*live.value);
    set.movies = std::move(*movies.value);
    set.series = std::move(*series.value);
    // The clock started before authentication, so signing in is part of the time.
    set.parseMs = millisecondsSince(started);
    return set;
}

} // namespace orvia::inspect
