#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

// The media playlist of a live channel that loops over a fixed set of
// segments: a sliding window whose media sequence follows the wall clock, so
// every request made at the same moment sees the same window, and a restarted
// provider continues where the previous one stood. Pure; any thread.
namespace orvia::provider {

inline constexpr int liveWindowSegments = 4;

// The sequence number of the segment that is "being recorded" at `timeMs`
// (milliseconds since the epoch); the window ends just before it.
std::int64_t liveSequenceAt(const std::vector<double>& durations, std::int64_t timeMs);

// Segment file index for a sequence number.
std::size_t loopIndex(std::int64_t sequence, std::size_t segmentCount);

// The playlist text at `timeMs`. Segment addresses are `segmentPrefix` +
// sequence + ".ts". The first segment of each loop pass is marked as a
// discontinuity: its time stamps start again from the beginning.
QByteArray liveMediaPlaylist(
    const std::vector<double>& durations, std::int64_t timeMs, const QByteArray& segmentPrefix);

} // namespace orvia::provider
