#pragma once

#include "core/models.h"
#include "services/load_cancel.h"
#include "services/xtream_client.h"

#include <QList>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace orvia {

// The one place that turns a playlist into catalogue data: an M3U playlist
// is downloaded and parsed, an Xtream account is asked through XtreamClient.
// Holds nothing but the shared HTTP client and the time limits; every call
// fetches afresh and calls are independent of each other.
//
// Threads: call and await on the thread that owns `http` (the UI thread).
// The operations copy what they need before they return their task, so the
// loader and the arguments may go away while a task runs. An M3U body is
// checked, parsed and derived on worker threads; the catalogue comes back
// with every derived member computed.
//
// Cancelling: the catalogue loads take an optional LoadCancel; cancelling it
// aborts their transfers at once, skips reading what already arrived, and
// fails the load with CancelledError.
class CatalogLoader {
public:
    struct TimeLimits {
        // An M3U download, from the request to its last byte.
        std::chrono::milliseconds m3u { std::chrono::seconds(40) };
        // The largest M3U body; a larger one fails with FormatError.
        qint64 maxBodyBytes = DefaultMaxBodyBytes;
        XtreamTimeLimits xtream;
    };

    explicit CatalogLoader(QNetworkAccessManager* http);
    CatalogLoader(QNetworkAccessManager* http, TimeLimits limits);

    QNetworkAccessManager* http() const { return m_http; }
    const TimeLimits& timeLimits() const { return m_limits; }

    // The live catalogue. Fails with every error of the download or of the
    // Xtream client; an address that cannot be used fails with FormatError,
    // an M3U answer other than 200 or one that is no playlist with ProviderError.
    QCoro::Task<Catalog<Channel>> load(
        const PlaylistSource& source, std::shared_ptr<LoadCancel> cancel = {}) const;
    // The provider account of an Xtream playlist; none for M3U and on any failure.
    QCoro::Task<std::optional<AccountInfo>> account(const PlaylistSource& source) const;
    // The empty catalogue for M3U playlists, without any request.
    QCoro::Task<Catalog<Movie>> movies(
        const PlaylistSource& source, std::shared_ptr<LoadCancel> cancel = {}) const;
    QCoro::Task<Catalog<Series>> series(
        const PlaylistSource& source, std::shared_ptr<LoadCancel> cancel = {}) const;
    // The short guide of an Xtream channel; empty without a stream id and on any failure.
    QCoro::Task<QList<EpgEntry>> epgFor(const PlaylistSource& source, const Channel& channel) const;

    // A new client for an Xtream playlist.
    XtreamClient xtream(const PlaylistSource& source) const;

    // Threads an M3U catalogue is derived on.
    static unsigned deriveThreads();

    // "#EXTM3U" after leading whitespace (a byte-order mark included), or
    // "#EXTINF" anywhere.
    static bool looksLikeM3u(QByteArrayView body);

private:
    QNetworkAccessManager* m_http = nullptr;
    TimeLimits m_limits;
};

} // namespace orvia
