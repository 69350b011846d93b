/*
 * Stateless arithmetic for channel zapping: one function wraps a step around the list, the other
 * looks up the pause before a reconnect.
 */
#include "core/zapping.h"

#include <array>

namespace orvia {

std::optional<qsizetype> zapTarget(qsizetype current, int delta, qsizetype count)
{
    if (count <= 0)
        return std::nullopt;
    // The remainder keeps the dividend's sign: (0 - 1) % 5 is -1, which the next line lifts to 4.
    const qsizetype target = (current + delta) % count;
    return target < 0 ? target + count : target;
}

std::optional<std::chrono::seconds> reconnectDelay(int attempt)
{
    using std::chrono::seconds;
    static constexpr std::array<seconds, 5> delays { seconds(1), seconds(2), seconds(4), seconds(8),
        seconds(15) };
    if (attempt < 1 || attempt > int(delays.size()))
        return std::nullopt;
    return delays[std::size_t(attempt - 1)];
}

} // namespace orvia
