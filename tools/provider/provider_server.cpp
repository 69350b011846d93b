/*
 * Answers the provider's HTTP requests from the catalogue and the prepared media. Playlists and
 * API calls become M3U or JSON text built per request, except the bulk list, which is built once
 * and kept. Stream paths pass a login check and a lookup, then end in a live playlist, one
 * time-shifted segment, a paced endless .ts connection or an mp4 file, and are written to the
 * request log. The media must be prepared and the listening port set before requests arrive,
 * because handlers on worker threads read both without a lock.
 */
#include "provider_server.h"

#include "live_window.h"
#include "m3u_answers.h"
#include "ts_timestamps.h"
#include "xtream_answers.h"

#include <httplib.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <chrono>
#include <fstream>
#include <thread>

using namespace Qt::StringLiterals;

namespace orvia::provider {

namespace {

constexpr const char* jsonType = "application/json";
constexpr const char* m3uType = "audio/x-mpegurl";
constexpr const char* hlsType = "application/vnd.apple.mpegurl";
constexpr const char* tsType = "video/mp2t";
constexpr const char* mp4Type = "video/mp4";
// Upper limit for one read and one write, so sending a large file needs only a small buffer.
constexpr std::size_t fileChunk = 64 * 1024;
// A continuous .ts connection is kept this far ahead of real time.
constexpr std::int64_t tsLeadMs = 4000;

std::int64_t nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

std::int64_t nowSeconds()
{
    return nowMs() / 1000;
}

QString fromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Gives -1 for a missing parameter, for text that is no number and for digits that do not fit an
// int, so callers need no separate error path.
int toInt(const std::string& text)
{
    bool ok = false;
    const int value = fromUtf8(text).trimmed().toInt(&ok);
    return ok ? value : -1;
}

// The size is passed along because a TS segment contains zero bytes, at which a plain C string
// would end.
void setBody(httplib::Response& response, const QByteArray& body, const char* type)
{
    response.set_content(body.constData(), std::size_t(body.size()), type);
}

void refuse(httplib::Response& response, int status)
{
    response.status = status;
    response.set_content(status == 404 ? "not found\n" : "forbidden\n", "text/plain");
}

// Opens the file anew on each call, so parallel requests for one file do not share a read
// position. The result is true only when all `length` bytes went out; a file that ends early or a
// client that has left gives false, which makes the library drop the connection.
bool readFileRange(const QString& path, std::size_t offset, std::size_t length, httplib::DataSink& sink)
{
    std::ifstream file(path.toStdString(), std::ios::binary);
    file.seekg(std::streamoff(offset));
    std::vector<char> buffer(std::min(length, fileChunk));
    while (length > 0 && file) {
        file.read(buffer.data(), std::streamsize(std::min(length, buffer.size())));
        // The last read may hit the end of the file and still deliver bytes, so the count decides,
        // not the stream state.
        const std::size_t got = std::size_t(file.gcount());
        if (got == 0 || !sink.write(buffer.data(), got))
            return false;
        length -= got;
    }
    return length == 0;
}

// A loop segment as it is sent for `sequence`: with its time stamps moved on
// by the loop passes before it. Empty when the file cannot be read.
QByteArray liveSegment(const SegmentLoop& loop, std::int64_t sequence)
{
    // The sequence number keeps growing while the files repeat, so it is first mapped to an index
    // into the loop.
    QFile file(loop.segmentPath(loopIndex(sequence, loop.durations.size())));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray segment = file.readAll();
    // The same sequence gets the same offset on every request, so clients that fetch a segment
    // twice or at different times see identical time stamps.
    shiftTimestamps(segment, loopTimeOffset(loop.durations, sequence));
    return segment;
}

} // namespace

// `media` is kept as a reference and must outlive this object; the options and the catalogue are
// owned.
Provider::Provider(ProviderOptions options, Catalogue catalogue, const MediaLibrary& media)
    : m_options(std::move(options))
    , m_catalogue(std::move(catalogue))
    , m_media(media)
{
}

// The handlers capture `this`, so the Provider must stay alive for as long as the server can call
// them.
void Provider::install(httplib::Server& server)
{
    server.Get("/player_api.php", [this](const httplib::Request& request, httplib::Response& response) {
        answerApi(request, response);
    });
    server.Get("/get.php", [this](const httplib::Request& request, httplib::Response& response) {
        answerM3u(request, response);
    });
    server.Get("/playlist.m3u", [this](const httplib::Request& request, httplib::Response& response) {
        setBody(response,
            demoPlaylist(m_catalogue, fromUtf8(baseAddress(request)), m_options.username, m_options.password,
                u"m3u8"_s),
            m3uType);
    });
    // The route exists only when a bulk list was asked for with --catalogue.
    if (m_options.catalogueEntries > 0) {
        server.Get("/catalogue.m3u", [this](const httplib::Request& request, httplib::Response& response) {
            // Worker threads that arrive together wait here until one has built the list. The
            // links carry the Host header of that first request and stay the same for later
            // clients.
            std::call_once(m_bulkBuilt, [&] {
                m_bulkPlaylist = bulkPlaylist(m_options.catalogueEntries, baseAddress(request),
                    QUrl::toPercentEncoding(m_options.username).toStdString(),
                    QUrl::toPercentEncoding(m_options.password).toStdString());
            });
            response.set_content(m_bulkPlaylist, m3uType);
        });
    }
    // Groups: 1 kind, 2 user, 3 password, 4 id, 5 extension. answerStream reads them by number, so
    // a new group here shifts its indexes.
    server.Get(R"(/(live|movie|series)/([^/]+)/([^/]+)/(\d+)\.(m3u8|ts|mp4))",
        [this](const httplib::Request& request, httplib::Response& response) {
            answerStream(request, response);
        });
    // Groups: 1 user, 2 password, 3 channel id, 4 sequence. The extra path part keeps these
    // requests from matching the pattern above, whose id must be followed directly by the
    // extension.
    server.Get(R"(/live/([^/]+)/([^/]+)/(\d+)/(\d+)\.ts)",
        [this](const httplib::Request& request, httplib::Response& response) {
            answerSegment(request, response);
        });
    // Shows stream requests only: the playlist and API handlers do not call record().
    server.Get("/_debug/requests", [this](const httplib::Request&, httplib::Response& response) {
        setBody(response, m_log.json(), jsonType);
    });
    server.Delete("/_debug/requests", [this](const httplib::Request&, httplib::Response& response) {
        m_log.clear();
        response.status = 204;
    });
}

bool Provider::authorised(const std::string& username, const std::string& password) const
{
    return fromUtf8(username) == m_options.username && fromUtf8(password) == m_options.password;
}

// Uses the address the client itself used, so the links in a list lead back the same way, for
// instance through a host name. The configured host and the bound port serve only requests without
// a Host header.
std::string Provider::baseAddress(const httplib::Request& request) const
{
    const std::string host = request.get_header_value("Host");
    if (!host.empty())
        return "http://" + host;
    return "http://" + m_options.host.toStdString() + ':' + std::to_string(m_listeningPort);
}

// A wrong login is answered in the JSON body with "auth" 0 and not with an HTTP error, unlike
// answerM3u and the stream paths, which send 401.
void Provider::answerApi(const httplib::Request& request, httplib::Response& response) const
{
    const std::string action = request.get_param_value("action");
    if (!authorised(request.get_param_value("username"), request.get_param_value("password"))) {
        setBody(response, accountAnswer({}, false, nowSeconds()), jsonType);
        return;
    }
    const std::int64_t now = nowSeconds();
    // Added a day ago, so "new" lists in the app show the demo items.
    const std::int64_t added = now - 24 * 3600;
    QByteArray body;
    if (action.empty()) {
        // Cuts the port off, since it is a field of its own: "localhost:8790" gives "localhost".
        const QString host = fromUtf8(request.get_header_value("Host")).section(u':', 0, 0);
        body = accountAnswer({ host, m_listeningPort, m_options.username, m_options.password }, true, now);
    } else if (action == "get_live_categories") {
        body = categoriesAnswer(m_catalogue.liveCategories);
    } else if (action == "get_live_streams") {
        body = liveStreamsAnswer(m_catalogue, added);
    } else if (action == "get_vod_categories") {
        body = categoriesAnswer(m_catalogue.movieCategories);
    } else if (action == "get_vod_streams") {
        body = vodStreamsAnswer(m_catalogue, added);
    } else if (action == "get_series_categories") {
        body = categoriesAnswer(m_catalogue.seriesCategories);
    } else if (action == "get_series") {
        body = seriesAnswer(m_catalogue, added);
    } else if (action == "get_vod_info") {
        // A missing or malformed id arrives as -1 and takes the same way as an unknown one.
        body = vodInfoAnswer(m_catalogue, toInt(request.get_param_value("vod_id")), added);
    } else if (action == "get_series_info") {
        body = seriesInfoAnswer(m_catalogue, toInt(request.get_param_value("series_id")));
    } else if (action == "get_short_epg") {
        const int limit = toInt(request.get_param_value("limit"));
        // A limit that is missing, malformed, zero or negative becomes 4.
        body = shortEpgAnswer(
            m_catalogue, toInt(request.get_param_value("stream_id")), limit > 0 ? limit : 4, now);
    } else {
        // Panels answer an unknown action with an empty list.
        body = "[]";
    }
    setBody(response, body, jsonType);
}

void Provider::answerM3u(const httplib::Request& request, httplib::Response& response) const
{
    if (!authorised(request.get_param_value("username"), request.get_param_value("password"))) {
        refuse(response, 401);
        return;
    }
    // Any output value other than "ts", or none, selects m3u8.
    const QString extension = request.get_param_value("output") == "ts" ? u"ts"_s : u"m3u8"_s;
    setBody(response,
        demoPlaylist(
            m_catalogue, fromUtf8(baseAddress(request)), m_options.username, m_options.password, extension),
        m3uType);
}

// With N catalogue entries, the ids from bulkFirstStreamId to bulkFirstStreamId + N - 1 share the
// first channel. The subtraction runs only after the lower bound has been checked, so it cannot go
// negative or overflow. Callers must handle null.
const LiveChannel* Provider::liveChannel(int streamId) const
{
    if (streamId >= bulkFirstStreamId && streamId - bulkFirstStreamId < m_options.catalogueEntries)
        return m_catalogue.channels.empty() ? nullptr : &m_catalogue.channels.front();
    return m_catalogue.channel(streamId);
}

std::int64_t Provider::channelClockMs(const LiveChannel& channel)
{
    const std::int64_t now = nowMs();
    if (channel.behaviour != LiveBehaviour::Stalling)
        return now;
    // Worker threads may ask for the first time together; the lock makes them agree on one start.
    const std::lock_guard lock(m_stallMutex);
    if (!m_stallStartMs)
        m_stallStartMs = now;
    // The start is never reset and is shared by all clients. With a start at 1,000,000 ms and 20
    // seconds the clock runs to 1,020,000 and stays there, so the playlist stops growing while
    // segment requests are still answered.
    return std::min(now, *m_stallStartMs + std::int64_t(m_options.stallAfterSeconds) * 1000);
}

void Provider::record(const httplib::Request& request, const httplib::Response& response)
{
    // The library fills in the status of a file answer after the handler:
    // 206 when the request named a range it could serve.
    const int status = response.status != -1 ? response.status : request.ranges.empty() ? 200 : 206;
    m_log.record({ hideCredentials(fromUtf8(request.path)), fromUtf8(request.get_header_value("User-Agent")),
        fromUtf8(request.get_header_value("Range")), status, nowMs() });
}

// The login is tested before anything about the id is revealed, so a wrong login gets 401 even for
// an unknown stream. Live ids accept m3u8 and ts, movies and episodes only mp4; other combinations
// are 404.
void Provider::answerStream(const httplib::Request& request, httplib::Response& response)
{
    const std::string kind = request.matches[1];
    const int id = toInt(request.matches[4]);
    const std::string extension = request.matches[5];
    if (!authorised(request.matches[2], request.matches[3])) {
        refuse(response, 401);
    } else if (kind == "live") {
        const LiveChannel* channel = liveChannel(id);
        // An empty loop stands for both an unknown channel and media that prepare() did not read;
        // the check below turns either into a 404.
        const SegmentLoop loop = channel ? m_media.segments(channel->mediaName) : SegmentLoop();
        if (!channel || channel->behaviour == LiveBehaviour::Dead || loop.isEmpty() || extension == "mp4")
            refuse(response, 404);
        else if (extension == "m3u8")
            answerLivePlaylist(*channel, loop, request, response);
        else
            answerContinuousTs(*channel, loop, response);
    } else {
        const Movie* movie = kind == "movie" ? m_catalogue.movie(id) : nullptr;
        const Episode* episode = kind == "series" ? m_catalogue.episode(id) : nullptr;
        if ((!movie && !episode) || extension != "mp4")
            refuse(response, 404);
        else
            answerFile(m_media.filePath(movie ? movie->mediaName : episode->mediaName), response);
    }
    record(request, response);
}

void Provider::answerLivePlaylist(const LiveChannel& channel, const SegmentLoop& loop,
    const httplib::Request& request, httplib::Response& response)
{
    // Relative to /live/U/P/ID.m3u8, "ID/SEQ.ts" is /live/U/P/ID/SEQ.ts.
    const QByteArray prefix = QByteArray::fromStdString(request.matches[4].str()) + '/';
    setBody(response, liveMediaPlaylist(loop.durations, channelClockMs(channel), prefix), hlsType);
    // The list changes as the window moves on; a player served a cached copy would not learn of
    // new segments.
    response.set_header("Cache-Control", "no-cache");
}

// The sequence is not compared with the current window, so a slow player can still fetch a segment
// that has dropped out of the playlist. The stalling channel is not held back here either; its
// stall shows in the playlist.
void Provider::answerSegment(const httplib::Request& request, httplib::Response& response)
{
    const LiveChannel* channel = liveChannel(toInt(request.matches[3]));
    const SegmentLoop loop = channel ? m_media.segments(channel->mediaName) : SegmentLoop();
    const long long sequence = fromUtf8(request.matches[4]).toLongLong();
    if (!authorised(request.matches[1], request.matches[2]))
        refuse(response, 401);
    else if (!channel || channel->behaviour == LiveBehaviour::Dead || loop.isEmpty())
        refuse(response, 404);
    else if (const QByteArray segment = liveSegment(loop, sequence); segment.isEmpty())
        refuse(response, 404);
    else
        setBody(response, segment, tsType);
    record(request, response);
}

void Provider::answerContinuousTs(
    const LiveChannel& channel, const SegmentLoop& loop, httplib::Response& response)
{
    const std::int64_t startedMs = nowMs();
    // Starts one segment before the one liveSequenceAt names for the channel's clock.
    const std::int64_t firstSequence = liveSequenceAt(loop.durations, channelClockMs(channel)) - 1;
    const bool stalls = channel.behaviour == LiveBehaviour::Stalling;
    // Counted from the start of this connection, unlike the playlist's stall, which is counted
    // from one start shared by all clients.
    const std::int64_t stallAfterMs = std::int64_t(m_options.stallAfterSeconds) * 1000;
    // Worker thread of the server: sends segment after segment, paced to real
    // time, until the client leaves, the provider stops or the stalling
    // channel's time is up (then the connection is closed mid-stream).
    auto state = std::make_shared<std::pair<std::int64_t, std::int64_t>>(firstSequence, 0);
    // The handler returns before the body is sent, so the lambda owns copies of what it needs and
    // no reference to `loop`. The library calls it again and again, one segment per call, and
    // `state` carries the position between calls; false ends the connection.
    response.set_chunked_content_provider(
        tsType, [this, loop, state, startedMs, stalls, stallAfterMs](std::size_t, httplib::DataSink& sink) {
            auto& [sequence, sentMs] = *state;
            // With 2-second segments, three go out at once (0, 2000 and 4000 ms sent are not above
            // the lead). At 6000 ms sent the loop waits until 2000 ms have passed. The short sleep
            // lets a waiting connection notice m_stopping within about 100 ms.
            while (sentMs - (nowMs() - startedMs) > tsLeadMs) {
                if (m_stopping)
                    return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            // Tested again because the loop above is skipped while the connection is behind its
            // lead.
            if (m_stopping || (stalls && nowMs() - startedMs >= stallAfterMs))
                return false;
            const std::size_t index = loopIndex(sequence, loop.durations.size());
            const QString path = loop.segmentPath(index);
            if (!readFileRange(path, 0, std::size_t(QFileInfo(path).size()), sink))
                return false;
            sentMs += std::int64_t(loop.durations[index] * 1000);
            ++sequence;
            return true;
        });
}

void Provider::answerFile(const QString& path, httplib::Response& response) const
{
    const qint64 size = QFileInfo(path).size();
    // QFileInfo gives size 0 for a file that does not exist, so missing and empty files both end
    // here.
    if (size <= 0) {
        refuse(response, 404);
        return;
    }
    const char* type = path.endsWith(u".mp4"_s) ? mp4Type : tsType;
    response.set_header("Accept-Ranges", "bytes");
    // With a known length the library answers Range requests itself (206 and
    // Content-Range) and asks only for the requested bytes.
    response.set_content_provider(
        std::size_t(size), type, [path](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            return readFileRange(path, offset, length, sink);
        });
}

} // namespace orvia::provider
