/*
 * Maps wall-clock time to a position in an endlessly repeated list of segments and writes the
 * playlist for that moment. Everything is computed from the arguments, with no stored state. The
 * list of durations must not be empty, since its length and total are used as divisors.
 */
#include "live_window.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace orvia::provider {

namespace {

// Whole milliseconds keep the sums exact, and the minimum of 1 keeps the loop length above zero.
std::vector<std::int64_t> durationsMs(const std::vector<double>& durations)
{
    std::vector<std::int64_t> result;
    result.reserve(durations.size());
    for (const double seconds : durations)
        result.push_back(std::max<std::int64_t>(1, std::llround(seconds * 1000)));
    return result;
}

} // namespace

std::int64_t liveSequenceAt(const std::vector<double>& durations, std::int64_t timeMs)
{
    const std::vector<std::int64_t> lengths = durationsMs(durations);
    const std::int64_t loopMs = std::accumulate(lengths.begin(), lengths.end(), std::int64_t(0));
    const std::int64_t count = std::int64_t(lengths.size());
    // With six 2000 ms segments and timeMs 29000, intoLoop is 5000, the walk stops at index 2, and
    // the result is 2 * 6 + 2 = 14.
    std::int64_t intoLoop = timeMs % loopMs;
    std::int64_t index = 0;
    while (index + 1 < count && intoLoop >= lengths[std::size_t(index)]) {
        intoLoop -= lengths[std::size_t(index)];
        ++index;
    }
    return (timeMs / loopMs) * count + index;
}

std::int64_t loopTimeOffset(const std::vector<double>& durations, std::int64_t sequence)
{
    const std::vector<std::int64_t> lengths = durationsMs(durations);
    const std::int64_t loopMs = std::accumulate(lengths.begin(), lengths.end(), std::int64_t(0));
    // 90 ticks make a millisecond. Sequence 14 of six 2000 ms segments has two full passes before
    // it: 2 * 12000 * 90 = 2160000.
    return (sequence / std::int64_t(lengths.size())) * loopMs * 90;
}

std::size_t loopIndex(std::int64_t sequence, std::size_t segmentCount)
{
    return std::size_t(sequence % std::int64_t(segmentCount));
}

QByteArray liveMediaPlaylist(
    const std::vector<double>& durations, std::int64_t timeMs, const QByteArray& segmentPrefix)
{
    // The segment at the current time is left out: at sequence 14 the window lists 10 to 13.
    const std::int64_t first = liveSequenceAt(durations, timeMs) - liveWindowSegments;
    const double longest = *std::max_element(durations.begin(), durations.end());

    // The target duration is rounded up so that no listed segment is longer than it.
    QByteArray text
        = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" + QByteArray::number(int(std::ceil(longest)))
        + "\n#EXT-X-MEDIA-SEQUENCE:" + QByteArray::number(first) + '\n';
    for (std::int64_t sequence = first; sequence < first + liveWindowSegments; ++sequence) {
        const std::size_t index = loopIndex(sequence, durations.size());
        text += "#EXTINF:" + QByteArray::number(durations[index], 'f', 3) + ",\n" + segmentPrefix
            + QByteArray::number(sequence) + ".ts\n";
    }
    return text;
}

} // namespace orvia::provider
