#pragma once

#include "core/models.h"

#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <optional>

namespace orvia {

// The outcome of asking the active playlist's provider whether it answers.
struct ConnectionResult {
    bool ok = false;
    // Milliseconds until the answer arrived; none when none arrived.
    std::optional<qint64> ms;
    std::optional<QString> message;

    friend bool operator==(const ConnectionResult&, const ConnectionResult&) = default;
};

// How long a connection test waits for an M3U provider's status line and headers.
inline constexpr std::chrono::milliseconds ConnectionTestTimeLimit { 15000 };

// One GET of an M3U playlist address with the application's user agent, on an
// HTTP client of its own that goes afterwards. Waits at most `limit` for the
// status line and headers and never reads the body. The stopwatch counts from
// the call. Fails with TimeoutError past the limit and with the kinds of
// throwIfNetworkError when no status arrived. GUI thread only.
QCoro::Task<ConnectionResult> probeM3u(QUrl url, std::chrono::milliseconds limit);

enum class ConnectionSpeed { fast, normal, slow };

// Below 800 ms fast, below 2500 ms normal, else slow; none counts as 0.
ConnectionSpeed connectionSpeed(std::optional<qint64> ms);
QString speedWord(ConnectionSpeed speed);

// What the test row shows for a result obtained at `at`.
struct ConnectionSummary {
    enum class Tone { reachable, slow, failed };
    QString text;
    Tone tone = Tone::failed;
};
ConnectionSummary summarizeConnection(const ConnectionResult& result, EpochMs at);

} // namespace orvia
