/*
 * Turns a playlist source into catalogues, account data or guide entries, choosing the path by the
 * source type. An M3U source is downloaded through a TransferGroup and its body is then handed to
 * a worker for checking, parsing and deriving; Xtream sources go through a client built afresh for
 * each call. The public methods are plain functions that pass copies to the coroutines above them
 * or return an already completed task. Catalogue loads let errors through, while the account and
 * guide requests log them and answer with nothing.
 */
#include "services/catalog_loader.h"

#include "core/errors.h"
#include "core/logging.h"
#include "core/m3u_parser.h"
#include "core/utf8.h"
#include "services/http_transfer.h"
#include "services/worker.h"

#include <algorithm>
#include <string_view>
#include <thread>

namespace orvia {

namespace {

// Called by the TransferGroup when a transfer finishes; what it throws becomes the group's error
// and is rethrown by settle(). Transport failures are examined first, because a status of 200
// alone does not prove that the body arrived whole.
void judgeDownload(const HttpTransfer& transfer)
{
    try {
        transfer.throwIfTransportFailed();
    } catch (const OrviaError& error) {
        qCWarning(lcPlaylist) << "download failed:" << error.text();
        throw;
    }
    const int status = transfer.status();
    if (status == 200)
        return;
    qCWarning(lcPlaylist) << "HTTP" << status << "from" << redactUrl(transfer.url());
    throw ProviderError(QStringLiteral("Liste indirilemedi (%1)").arg(status));
}

QUrl playlistAddress(const QString& address)
{
    QUrl url(address.trimmed());
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw FormatError(QStringLiteral("playlist address cannot be used: %1").arg(redactUrl(url)));
    return url;
}

// On a worker: checks, parses and derives a downloaded body. `url` is only
// for the log.
Catalog<Channel> readM3u(QByteArray body, const CancelFlag& cancel, const QUrl& url)
{
    throwIfCancelled(cancel);
    if (!CatalogLoader::looksLikeM3u(body)) {
        qCWarning(lcPlaylist) << "not an M3U playlist:" << redactUrl(url);
        throw ProviderError(QStringLiteral("Bu adres geçerli bir M3U listesi değil"));
    }
    // Malformed UTF-8 is read as U+FFFD by the parser itself.
    Catalog<Channel> catalog = M3uParser::parse(std::move(body));
    // Parsing may take a while, so the flag is looked at again before the derivation is started.
    throwIfCancelled(cancel);
    catalog.data().deriveAll(CatalogLoader::deriveThreads());
    return catalog;
}

// The parameters are by value because they live in the coroutine frame across both waits; a
// reference to the caller's address or limits could dangle.
QCoro::Task<Catalog<Channel>> downloadM3u(QNetworkAccessManager* http, QString address,
    CatalogLoader::TimeLimits limits, std::shared_ptr<LoadCancel> cancel)
{
    const QUrl url = playlistAddress(address);
    qCDebug(lcPlaylist) << "GET" << redactUrl(url);
    // With a load that is already cancelled the group starts out failed, add() aborts the new
    // transfer and settle() raises CancelledError.
    TransferGroup group(judgeDownload, cancel);
    group.add(*http, url, limits.m3u, limits.maxBodyBytes);
    auto settled = group.settle();
    co_await settled;
    // The body is moved to the worker alone, so the worker owns it outright.
    auto read = onWorker([body = group.at(0).takeBody(), flag = LoadCancel::flagOf(cancel), url]() mutable {
        return readM3u(std::move(body), flag, url);
    });
    Catalog<Channel> catalog = co_await read;
    if (cancel && cancel->cancelled()) {
        // Cancelled while the worker ran: nobody takes the catalogue.
        releaseOnWorker(std::move(catalog));
        throwIfCancelled(cancel->flag());
    }
    co_return catalog;
}

// The client is held by value so that it outlives the waits. Authentication comes first: when it
// fails, its exception leaves here and the live catalogue is not requested.
QCoro::Task<Catalog<Channel>> loadXtreamLive(XtreamClient client, std::shared_ptr<LoadCancel> cancel)
{
    auto authenticated = client.authenticate(cancel);
    co_await authenticated;
    // A cancel that arrives as authentication completes is caught here, before the next request.
    throwIfCancelled(LoadCancel::flagOf(cancel));
    auto loaded = client.loadLive(cancel);
    Catalog<Channel> catalog = co_await loaded;
    co_return catalog;
}

// Any exception ends as a log line and an empty result, so callers cannot tell a failed check from
// a source without an account.
QCoro::Task<std::optional<AccountInfo>> accountOf(XtreamClient client)
{
    try {
        auto checked = client.account();
        AccountInfo account = co_await checked;
        co_return account;
    } catch (...) {
        qCWarning(lcXtream) << "account check failed:" << errorText(std::current_exception());
    }
    co_return std::nullopt;
}

// As with the account, a failure is logged and gives an empty list, the same answer as a channel
// without entries.
QCoro::Task<QList<EpgEntry>> guideOf(XtreamClient client, qint64 streamId)
{
    try {
        auto loaded = client.shortEpg(streamId);
        QList<EpgEntry> entries = co_await loaded;
        co_return entries;
    } catch (...) {
        qCWarning(lcXtream) << "short guide failed:" << errorText(std::current_exception());
    }
    co_return QList<EpgEntry>();
}

// Wraps a value in a task that needs no wait, so branches without a request can return the same
// type as the real loads.
template <class T> QCoro::Task<T> ready(T value)
{
    co_return value;
}

} // namespace

CatalogLoader::CatalogLoader(QNetworkAccessManager* http)
    : CatalogLoader(http, TimeLimits())
{
}

CatalogLoader::CatalogLoader(QNetworkAccessManager* http, TimeLimits limits)
    : m_http(http)
    , m_limits(limits)
{
}

// Both branches pass copies or a new client into the coroutine, so `source` is no longer needed
// once the task is returned.
QCoro::Task<Catalog<Channel>> CatalogLoader::load(
    const PlaylistSource& source, std::shared_ptr<LoadCancel> cancel) const
{
    if (source.type == SourceType::xtream)
        return loadXtreamLive(xtream(source), std::move(cancel));
    return downloadM3u(m_http, source.url, m_limits, std::move(cancel));
}

QCoro::Task<std::optional<AccountInfo>> CatalogLoader::account(const PlaylistSource& source) const
{
    if (source.type != SourceType::xtream)
        return ready<std::optional<AccountInfo>>(std::nullopt);
    return accountOf(xtream(source));
}

QCoro::Task<Catalog<Movie>> CatalogLoader::movies(
    const PlaylistSource& source, std::shared_ptr<LoadCancel> cancel) const
{
    if (source.type != SourceType::xtream)
        return ready(Catalog<Movie>::empty());
    return xtream(source).loadMovies(std::move(cancel));
}

QCoro::Task<Catalog<Series>> CatalogLoader::series(
    const PlaylistSource& source, std::shared_ptr<LoadCancel> cancel) const
{
    if (source.type != SourceType::xtream)
        return ready(Catalog<Series>::empty());
    return xtream(source).loadSeries(std::move(cancel));
}

// Both conditions are needed: the guide request is addressed by stream id, and the id is
// dereferenced only after this check.
QCoro::Task<QList<EpgEntry>> CatalogLoader::epgFor(const PlaylistSource& source, const Channel& channel) const
{
    const std::optional<qint64> streamId = channel.streamId();
    if (source.type != SourceType::xtream || !streamId)
        return ready(QList<EpgEntry>());
    return guideOf(xtream(source), *streamId);
}

// Absent credentials become empty strings instead of an error here.
XtreamClient CatalogLoader::xtream(const PlaylistSource& source) const
{
    return { XtreamClient::normalizeServer(source.url), source.username.value_or(QString()),
        source.password.value_or(QString()), m_http, QStringLiteral("m3u8"), m_limits.xtream };
}

// Each thread takes a contiguous slice of the records; past a few, more only
// add start-up costs and memory traffic.
unsigned CatalogLoader::deriveThreads()
{
    // hardware_concurrency() may return 0 when the count is unknown, which the lower bound turns
    // into 1; 16 becomes 8.
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

bool CatalogLoader::looksLikeM3u(QByteArrayView body)
{
    // A view over the body, so nothing is copied.
    const std::string_view text(body.data(), std::size_t(body.size()));
    std::size_t start = 0;
    while (start < text.size()) {
        // decode() moves `next` past one character, which may be several bytes; `start` follows
        // only when that character was whitespace.
        std::size_t next = start;
        if (!utf8::isWhitespace(utf8::decode(text, next)))
            break;
        start = next;
    }
    // For "\n #EXTM3U" the loop stops at start = 2 and the prefix matches. A body of whitespace
    // alone leaves start at the end, where substr() is still valid and empty. Only without the
    // header is the whole body searched.
    return text.substr(start).starts_with("#EXTM3U") || text.find("#EXTINF") != std::string_view::npos;
}

} // namespace orvia
