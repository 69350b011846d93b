#pragma once

#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <optional>

namespace orvia {

// The outcome of asking a playlist's provider whether it answers.
struct ConnectionResult {
    bool ok = false;
    // Milliseconds until the answer arrived; none when none arrived.
    std::optional<qint64> ms;
    std::optional<QString> message;

    friend bool operator==(const ConnectionResult&, const ConnectionResult&) = default;
};

// How long a connection test waits for the provider's status line and headers.
inline constexpr std::chrono::milliseconds ConnectionTestTimeLimit { 15000 };

// One GET of an M3U playlist address with the application's user agent, on an
// HTTP client of its own that goes afterwards. Waits at most `limit` for the
// status line and headers and never reads the body. The stopwatch counts from
// the call. Fails with TimeoutError past the limit and with the kinds of
// throwIfNetworkError when no status arrived. GUI thread only.
QCoro::Task<ConnectionResult> probeM3u(QUrl url, std::chrono::milliseconds limit);

} // namespace orvia
