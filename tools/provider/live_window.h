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

// How far (90 kHz units) the time stamps of a sequence number's segment are
// moved: the length of the loop passes before it. With it the loop plays as
// one stream whose clock keeps running, so the playlist needs no
// discontinuity markers.
std::int64_t loopTimeOffset(const std::vector<double>& durations, std::int64_t sequence);

// The playlist text at `timeMs`. Segment addresses are `segmentPrefix` +
// sequence + ".ts".
QByteArray liveMediaPlaylist(
    const std::vector<double>& durations, std::int64_t timeMs, const QByteArray& segmentPrefix);

} // namespace orvia::provider
