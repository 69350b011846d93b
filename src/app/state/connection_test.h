#pragma once

#include "core/models.h"
#include "services/m3u_probe.h"

#include <QString>

#include <optional>

namespace orvia {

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
