#pragma once

#include "catalogue.h"
#include "media_library.h"
#include "provider_options.h"
#include "request_log.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace orvia::provider {

// Everything the routes read. Built on the main thread before the server
// starts; afterwards the routes run on the server's worker threads and only
// the request log, the stall clock and the stop flag change (each guarded).
class Provider {
public:
    Provider(ProviderOptions options, Catalogue catalogue, const MediaLibrary& media);

    // Routes for the M3U lists, the Xtream API, the stream paths and
    // /_debug/requests.
    void install(httplib::Server& server);
    // Makes open live .ts connections end (they otherwise run until their
    // client leaves). Safe in a signal handler: a lock-free atomic store.
    void stopStreaming() { m_stopping = true; }
    // The port the server is bound to (--port may be 0); before listening.
    void setListeningPort(int port) { m_listeningPort = port; }

private:
    void answerApi(const httplib::Request& request, httplib::Response& response) const;
    void answerM3u(const httplib::Request& request, httplib::Response& response) const;
    void answerStream(const httplib::Request& request, httplib::Response& response);
    void answerSegment(const httplib::Request& request, httplib::Response& response);
    void answerLivePlaylist(const LiveChannel& channel, const SegmentLoop& loop,
        const httplib::Request& request, httplib::Response& response);
    void answerContinuousTs(const LiveChannel& channel, const SegmentLoop& loop, httplib::Response& response);
    void answerFile(const QString& path, httplib::Response& response) const;

    bool authorised(const std::string& username, const std::string& password) const;
    // A bulk entry's id plays the first looping channel.
    const LiveChannel* liveChannel(int streamId) const;
    // The clock the channel's live window follows: the wall clock, except for
    // the stalling channel, which stops stallAfterSeconds after its first request.
    std::int64_t channelClockMs(const LiveChannel& channel);
    void record(const httplib::Request& request, const httplib::Response& response);
    std::string baseAddress(const httplib::Request& request) const;

    ProviderOptions m_options;
    int m_listeningPort = 0;
    Catalogue m_catalogue;
    const MediaLibrary& m_media;
    std::string m_bulkPlaylist; // built on the first request for it
    std::once_flag m_bulkBuilt;
    RequestLog m_log;
    std::mutex m_stallMutex;
    std::optional<std::int64_t> m_stallStartMs; // guarded by m_stallMutex
    std::atomic<bool> m_stopping = false;
};

} // namespace orvia::provider
