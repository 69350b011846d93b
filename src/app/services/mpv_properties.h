#pragma once

#include <cstdint>

// libmpv property names used by the player, named once.
namespace orvia::mpv {

inline constexpr const char* Pause = "pause";
inline constexpr const char* CoreIdle = "core-idle";
inline constexpr const char* EofReached = "eof-reached";
inline constexpr const char* TimePos = "time-pos";
inline constexpr const char* Duration = "duration";
inline constexpr const char* PausedForCache = "paused-for-cache";
inline constexpr const char* TrackList = "track-list";
inline constexpr const char* Aid = "aid";
inline constexpr const char* Sid = "sid";
inline constexpr const char* VideoWidth = "video-params/w";
inline constexpr const char* SubText = "sub-text";
inline constexpr const char* Vid = "vid";
inline constexpr const char* Vo = "vo";
inline constexpr const char* Hwdec = "hwdec";

// The reply_userdata of each observed property; events dispatch on it.
enum class Observed : std::uint64_t {
    Pause = 1,
    CoreIdle,
    EofReached,
    TimePos,
    Duration,
    PausedForCache,
    TrackList,
    Aid,
    Sid,
    VideoWidth,
    SubText,
};

} // namespace orvia::mpv
