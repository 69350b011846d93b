#pragma once

#include <QtGlobal>

#include <chrono>
#include <optional>

namespace orvia {

// The position step(delta) plays in a zapping list of `count` channels:
// (current + delta) taken modulo count into 0..count-1, so stepping past
// either end wraps around. `current` is the current channel's position, -1
// when it is not in the list (then +1 gives the first and -1 the one before
// the last). None for an empty list.
std::optional<qsizetype> zapTarget(qsizetype current, int delta, qsizetype count);

// How long to wait before reconnect attempt `attempt` (1 for the first) of a
// live stream that dropped: 1, 2, 4, 8 and 15 seconds; none after the fifth.
std::optional<std::chrono::seconds> reconnectDelay(int attempt);

} // namespace orvia
