#pragma once

#include <QString>
#include <QStringList>

// ffmpeg argument lists for the provider's media: low resolution, low bitrate
// and short, so that a first start takes seconds. Live segments are 2 s long
// with a key frame at the start of each, which lets any segment begin a loop.
namespace orvia::provider::recipes {

inline constexpr int segmentSeconds = 2;
inline constexpr int liveLoopSeconds = 12;
inline constexpr int movieSeconds = 30;
inline constexpr int episodeSeconds = 10;

// HLS segments (seg%03d.ts) and an index.m3u8 in `folder`, with the title and
// a running clock burned in, in a 16:9 picture `height` lines high.
QStringList liveChannel(
    const QString& font, const QString& title, int toneHz, int height, const QString& folder);
// The same without video.
QStringList audioOnlyChannel(int toneHz, const QString& folder);
// An MP4 with a Turkish and an English audio track and a Turkish mov_text
// subtitle track read from `subtitleFile`.
QStringList movie(
    const QString& font, const QString& title, const QString& subtitleFile, const QString& output);
QStringList episode(const QString& font, const QString& title, int toneHz, const QString& output);

// SubRip text for the movie's subtitle track.
QByteArray movieSubtitles();

} // namespace orvia::provider::recipes
