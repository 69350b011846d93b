/*
 * Sends the requests of one Xtream account and turns the answers into records. The public
 * operations hand a copy of the client to free coroutines, which go on running after the member
 * call has returned. A coroutine builds its parameters, has fetch() send them as one group judged
 * by judgeAnswer(), and passes the bodies to readAnswer(), which runs the matching reader here or
 * on a worker. Catalogue loads send two requests at once but read the categories before the items,
 * since the items are counted into them. The address functions at the end build stream URLs
 * without any request.
 */
#include "services/xtream_client.h"

#include "core/address.h"
#include "core/errors.h"
#include "core/logging.h"
#include "core/utf8.h"
#include "services/http_transfer.h"
#include "services/load_cancel.h"
#include "services/worker.h"
#include "services/xtream_reader.h"

#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace orvia {

namespace {

using namespace std::chrono_literals;

// Atomic because readAnswer() may read it on a pool thread, while setReadObserver() writes it from
// another.
std::atomic<XtreamClient::ReadObserver> readObserver { nullptr };

// The text for each status other than 200, 401 and 403.
const QString Unavailable = QStringLiteral("Liste sunucusu şu an yanıt vermiyor. Biraz sonra tekrar dene.");

// Whitespace as the name functions see it (Unicode White_Space and U+FEFF).
QString trimmed(const QString& text)
{
    // Working on single UTF-16 units cannot split a surrogate pair, as White_Space characters and
    // U+FEFF all lie below U+10000. For blank text begin reaches end, and the result is empty.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && utf8::isWhitespace(text.at(begin).unicode()))
        ++begin;
    while (end > begin && utf8::isWhitespace(text.at(end - 1).unicode()))
        --end;
    return text.mid(begin, end - begin);
}

bool isAsciiAlnum(char c)
{
    // Spelled-out ranges do not depend on the locale, and they reject the bytes of multi-byte
    // UTF-8 characters whether char is signed or not.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

template <class KeepsByte> QByteArray percentEncode(QStringView value, bool spaceAsPlus, KeepsByte keeps)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    // The encoding works on bytes, not characters: "ş" is C5 9F in UTF-8 and becomes "%C5%9F".
    const QByteArray utf8 = value.toUtf8();
    QByteArray out;
    // The worst case, where each byte becomes three.
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        if (isAsciiAlnum(c) || keeps(c)) {
            out.append(c);
        } else if (c == ' ' && spaceAsPlus) {
            out.append('+');
        } else {
            // Without the cast a byte such as 0xC5 could be negative, and the shift would index
            // before Hex.
            const auto byte = static_cast<unsigned char>(c);
            out.append('%').append(Hex[byte >> 4]).append(Hex[byte & 0x0F]);
        }
    }
    return out;
}

XtreamClient::Parameters action(const char* name)
{
    return { { QStringLiteral("action"), QLatin1String(name) } };
}

// Status and transport rules shared by every request.
void judgeAnswer(const HttpTransfer& transfer)
{
    // The transport is judged first, because a request that failed there has no status worth
    // reading. The bare throw keeps the error's own type for the caller.
    try {
        transfer.throwIfTransportFailed();
    } catch (const OrviaError& error) {
        qCWarning(lcXtream) << "request failed:" << error.text();
        throw;
    }
    const int status = transfer.status();
    if (status == 200)
        return;
    // The query carries the username and password, so the address is logged in its redacted form
    // only.
    qCWarning(lcXtream) << "HTTP" << status << "from" << redactUrl(transfer.url());
    // A bare status gives no end date, so the message gets its general wording.
    if (status == 401 || status == 403)
        throw ListExpiredException(xtream::expiredAccountMessage(std::nullopt));
    throw XtreamException(Unavailable);
}

// The limit belongs to the single request, so a quick category list and a slow item list can
// travel in one group.
struct Request {
    XtreamClient::Parameters parameters;
    std::chrono::milliseconds limit;
};

// Sends the requests together; the bodies come back in request order. The
// first request to fail fails them all, and so does cancelling.
QCoro::Task<std::vector<QByteArray>> fetch(
    XtreamClient client, std::vector<Request> requests, std::shared_ptr<LoadCancel> cancel)
{
    TransferGroup group(judgeAnswer, cancel);
    for (const Request& request : requests) {
        const QUrl url = client.apiUri(request.parameters);
        // An empty server would leave "/player_api.php", which is a valid relative URL, so the
        // host is tested as well.
        if (!url.isValid() || url.host().isEmpty()) {
            qCWarning(lcXtream) << "server address cannot be used:" << redactUrl(url);
            throw FormatError(QStringLiteral("server address cannot be used: %1").arg(redactUrl(url)));
        }
        qCDebug(lcXtream) << "GET" << redactUrl(url);
        group.add(*client.http(), url, request.limit, client.timeLimits().maxBodyBytes);
    }
    auto settled = group.settle();
    co_await settled;
    // Group positions follow the order of add(), so body i answers request i. loadCatalogue()
    // relies on this.
    std::vector<QByteArray> bodies;
    for (std::size_t i = 0; i < requests.size(); ++i)
        bodies.push_back(group.at(i).takeBody());
    co_return bodies;
}

QCoro::Task<std::vector<QByteArray>> fetchOne(
    const XtreamClient& client, XtreamClient::Parameters parameters, std::shared_ptr<LoadCancel> cancel = {})
{
    // Not a coroutine: `client` is only used before this function returns, and fetch() takes its
    // own copy. The result is a vector with one body.
    std::vector<Request> requests;
    requests.push_back({ std::move(parameters), client.timeLimits().standard });
    return fetch(client, std::move(requests), std::move(cancel));
}

void observeRead(qsizetype bytes)
{
    // The pointer is loaded once, so it cannot become null between the test and the call.
    if (const XtreamClient::ReadObserver observer = readObserver.load())
        observer(bytes);
}

void warnUnusable(const std::exception_ptr& error)
{
    // Rethrowing is how the stored error is sorted by type. A cancelled load is a normal outcome
    // and leaves no warning.
    try {
        std::rethrow_exception(error);
    } catch (const CancelledError&) {
    } catch (...) {
        qCWarning(lcXtream) << "answer not usable:" << errorText(error);
    }
}

// Runs `reader` on the body: here for small bodies, on a worker thread for
// large ones (the result or the error is handed back to this thread). A
// cancelled load is not read.
template <class Result, class Reader>
QCoro::Task<Result> readAnswer(QByteArray body, Reader reader, CancelFlag cancel = {})
{
    try {
        throwIfCancelled(cancel);
        // A body of exactly 524288 bytes is still read here; one byte more goes to the worker.
        if (body.size() <= XtreamClient::MaxInlineBody) {
            observeRead(body.size());
            co_return reader(std::move(body));
        }
        // The body travels alone (moved, not shared with this thread), so the
        // worker owns it outright.
        auto read = onWorker([body = std::move(body), reader, cancel]() mutable -> Result {
            // Asked again, because the load may have been cancelled while the job waited for a
            // pool thread.
            throwIfCancelled(cancel);
            observeRead(body.size());
            return reader(std::move(body));
        });
        Result result = co_await read;
        // The result is moved to the pool before the throw, so unwinding here does not have to
        // free a whole catalogue.
        if (cancel && cancel->load()) {
            // Cancelled while the worker ran: nobody takes the result.
            releaseOnWorker(std::move(result));
            throwIfCancelled(cancel);
        }
        co_return result;
    } catch (...) {
        // Errors from the worker are raised again at the co_await above, so this one place logs
        // both paths.
        warnUnusable(std::current_exception());
        throw;
    }
}

// GCC 12 may destroy a temporary of a co_await expression twice (a lambda
// with captures, for one), so the coroutines here await named tasks only.
template <class Item, class ReadItems>
QCoro::Task<Catalog<Item>> loadCatalogue(XtreamClient client, const char* categoriesAction,
    const char* itemsAction, ReadItems readItems, std::shared_ptr<LoadCancel> cancel)
{
    // The order matters below: bodies[0] holds the categories and bodies[1] the items, which get
    // the longer limit.
    std::vector<Request> requests;
    requests.push_back({ action(categoriesAction), client.timeLimits().standard });
    requests.push_back({ action(itemsAction), client.timeLimits().catalogue });
    auto fetched = fetch(client, std::move(requests), cancel);
    std::vector<QByteArray> bodies = co_await fetched;
    const CancelFlag flag = LoadCancel::flagOf(cancel);
    // The item reader needs the finished category list, so the two reads run one after the other.
    // If this one fails, the items are not read.
    auto categoriesRead
        = readAnswer<QList<xtream::ListedCategory>>(std::move(bodies[0]), &xtream::readCategories, flag);
    QList<xtream::ListedCategory> categories = co_await categoriesRead;
    // The categories and readItems are captured by value, because onWorker() requires its work to
    // own what it touches.
    auto itemsRead = readAnswer<Catalog<Item>>(
        std::move(bodies[1]),
        [categories, readItems](QByteArray body) { return readItems(std::move(body), categories); }, flag);
    Catalog<Item> catalog = co_await itemsRead;
    co_return catalog;
}

QCoro::Task<AccountInfo> loadAccount(XtreamClient client, std::shared_ptr<LoadCancel> cancel)
{
    // Without further parameters the address carries the credentials alone. `cancel` is copied,
    // not moved, as its flag is needed again below.
    auto fetched = fetchOne(client, {}, cancel);
    std::vector<QByteArray> bodies = co_await fetched;
    auto read
        = readAnswer<AccountInfo>(std::move(bodies[0]), &xtream::readAccount, LoadCancel::flagOf(cancel));
    AccountInfo account = co_await read;
    co_return account;
}

QCoro::Task<AccountInfo> checkAccount(XtreamClient client, std::shared_ptr<LoadCancel> cancel)
{
    // A refused or closed account already fails inside loadAccount(). This step adds the expiry
    // test, whose message can name the date.
    auto loaded = loadAccount(client, std::move(cancel));
    AccountInfo account = co_await loaded;
    if (account.expired())
        throw ListExpiredException(xtream::expiredAccountMessage(account.expiresAt));
    co_return account;
}

QCoro::Task<SeriesInfo> loadSeriesInfo(
    XtreamClient client, qint64 seriesId, std::optional<QString> plot, std::optional<QString> genre)
{
    // `plot` and `genre` are the catalogue's texts, used when the answer has none. They are
    // QString copies, so the Series may be gone by then.
    XtreamClient::Parameters parameters = action("get_series_info");
    parameters.append({ QStringLiteral("series_id"), QString::number(seriesId) });
    auto fetched = fetchOne(client, parameters);
    std::vector<QByteArray> bodies = co_await fetched;
    auto read = readAnswer<SeriesInfo>(std::move(bodies[0]),
        [plot, genre](QByteArray body) { return xtream::readSeriesInfo(std::move(body), plot, genre); });
    SeriesInfo info = co_await read;
    co_return info;
}

QCoro::Task<MovieInfo> loadMovieInfo(XtreamClient client, qint64 streamId, std::optional<QString> poster)
{
    XtreamClient::Parameters parameters = action("get_vod_info");
    parameters.append({ QStringLiteral("vod_id"), QString::number(streamId) });
    auto fetched = fetchOne(client, parameters);
    std::vector<QByteArray> bodies = co_await fetched;
    auto read = readAnswer<MovieInfo>(std::move(bodies[0]),
        [poster](QByteArray body) { return xtream::readMovieInfo(std::move(body), poster); });
    MovieInfo info = co_await read;
    co_return info;
}

QCoro::Task<QList<EpgEntry>> loadShortEpg(XtreamClient client, qint64 streamId)
{
    XtreamClient::Parameters parameters = action("get_short_epg");
    parameters.append({ QStringLiteral("stream_id"), QString::number(streamId) });
    // Only the server applies this limit; readShortEpg() takes as many listings as it gets.
    parameters.append({ QStringLiteral("limit"), QStringLiteral("4") });
    auto fetched = fetchOne(client, parameters);
    std::vector<QByteArray> bodies = co_await fetched;
    auto read = readAnswer<QList<EpgEntry>>(std::move(bodies[0]), &xtream::readShortEpg);
    QList<EpgEntry> entries = co_await read;
    co_return entries;
}

std::optional<QString> optionalString(Text text)
{
    // An absent text becomes nullopt, while a present but empty one stays an empty string.
    return text.present() ? std::optional<QString>(text.toQString()) : std::nullopt;
}

} // namespace

// The server is stored as given. Paths beginning with "/" are appended to it, so pass it without a
// trailing slash, as normalizeServer() returns it. `http` is borrowed and must outlive the
// requests.
XtreamClient::XtreamClient(QString server, QString username, QString password, QNetworkAccessManager* http,
    QString liveExtension, TimeLimits limits)
    : m_server(std::move(server))
    , m_username(std::move(username))
    , m_password(std::move(password))
    , m_http(http)
    , m_liveExtension(std::move(liveExtension))
    , m_limits(limits)
{
}

QString XtreamClient::normalizeServer(const QString& address)
{
    // Slashes go first, since the script name is only recognised at the very end: a tail of
    // "/player_api.php//" loses both slashes and then the name.
    QString server = withHttpScheme(trimmed(address));
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    const QLatin1String script("/player_api.php");
    if (server.endsWith(script))
        server.chop(script.size());
    return server;
}

QByteArray XtreamClient::formEncode(QStringView value)
{
    // A literal plus is not in the kept set, so it cannot be confused with a space: "a b+c"
    // becomes "a+b%2Bc".
    return percentEncode(value, true, [](char c) { return c == '-' || c == '.' || c == '_' || c == '~'; });
}

QByteArray XtreamClient::uriComponentEncode(QStringView value)
{
    // "/" is not kept but becomes "%2F", so an encoded value stays a single path segment.
    return percentEncode(value, false, [](char c) {
        return c == '-' || c == '_' || c == '.' || c == '!' || c == '~' || c == '*' || c == '\'' || c == '('
            || c == ')';
    });
}

QUrl XtreamClient::apiUri(const Parameters& parameters) const
{
    QByteArray query = "username=" + formEncode(m_username) + "&password=" + formEncode(m_password);
    for (const auto& [key, value] : parameters)
        query += '&' + formEncode(key) + '=' + formEncode(value);
    QUrl url(m_server + QLatin1String("/player_api.php"));
    // The query is encoded already and pure ASCII, so the Latin-1 conversion is exact. "&" and "="
    // inside values are %26 and %3D here, leaving the bare ones as separators.
    url.setQuery(QString::fromLatin1(query));
    return url;
}

QCoro::Task<AccountInfo> XtreamClient::account(std::shared_ptr<LoadCancel> cancel) const
{
    return loadAccount(*this, std::move(cancel));
}

QCoro::Task<AccountInfo> XtreamClient::authenticate(std::shared_ptr<LoadCancel> cancel) const
{
    return checkAccount(*this, std::move(cancel));
}

QCoro::Task<Catalog<Channel>> XtreamClient::loadLive(std::shared_ptr<LoadCancel> cancel) const
{
    // The address is worked out once and captured by value, so the reader can build the channel
    // URLs on the worker without the client.
    return loadCatalogue<Channel>(
        *this, "get_live_categories", "get_live_streams",
        [address = liveAddress()](QByteArray body, const QList<xtream::ListedCategory>& categories) {
            return xtream::readLiveStreams(std::move(body), categories, address);
        },
        std::move(cancel));
}

QCoro::Task<Catalog<Movie>> XtreamClient::loadMovies(std::shared_ptr<LoadCancel> cancel) const
{
    return loadCatalogue<Movie>(
        *this, "get_vod_categories", "get_vod_streams", &xtream::readMovies, std::move(cancel));
}

QCoro::Task<Catalog<Series>> XtreamClient::loadSeries(std::shared_ptr<LoadCancel> cancel) const
{
    return loadCatalogue<Series>(
        *this, "get_series_categories", "get_series", &xtream::readSeries, std::move(cancel));
}

QCoro::Task<SeriesInfo> XtreamClient::seriesInfo(const Series& series) const
{
    return loadSeriesInfo(
        *this, series.seriesId(), optionalString(series.plot()), optionalString(series.genre()));
}

QCoro::Task<MovieInfo> XtreamClient::movieInfo(const Movie& movie) const
{
    return loadMovieInfo(*this, movie.streamId(), optionalString(movie.poster()));
}

QCoro::Task<QList<EpgEntry>> XtreamClient::shortEpg(qint64 streamId) const
{
    return loadShortEpg(*this, streamId);
}

QString XtreamClient::credentialPath() const
{
    // Each part is encoded before joining, so the "/" between them is the only one.
    return QString::fromLatin1(uriComponentEncode(m_username) + '/' + uriComponentEncode(m_password));
}

xtream::LiveAddress XtreamClient::liveAddress() const
{
    return { (m_server + QLatin1String("/live/") + credentialPath() + QLatin1Char('/')).toUtf8(),
        m_liveExtension.toUtf8() };
}

QString XtreamClient::liveUrl(qint64 streamId) const
{
    // readLiveStreams() joins the same parts in the same order for the catalogue, so change both
    // together. Id 42 with extension "ts" ends in "/42.ts".
    const xtream::LiveAddress address = liveAddress();
    return QString::fromUtf8(address.prefix + QByteArray::number(streamId) + '.' + address.extension);
}

QString XtreamClient::movieUrl(const Movie& movie) const
{
    // For a movie sent without an extension, readMovies() has already filled in "mp4".
    return m_server + QLatin1String("/movie/") + credentialPath() + QLatin1Char('/')
        + QString::number(movie.streamId()) + QLatin1Char('.') + movie.extension().toQString();
}

QString XtreamClient::episodeUrl(const Episode& episode) const
{
    return m_server + QLatin1String("/series/") + credentialPath() + QLatin1Char('/') + episode.id
        + QLatin1Char('.') + episode.extension;
}

void XtreamClient::setReadObserver(ReadObserver observer)
{
    readObserver.store(observer);
}

} // namespace orvia
