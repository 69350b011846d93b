#pragma once

#include <QString>

namespace orvia {

// The track id that stands for "no track" (subtitles off).
inline constexpr int NoTrackId = 0;

// How the tracks sheet names a track: "Kapalı" for no track; otherwise its
// language and title, those that are empty left out, joined with " · ";
// "Parça " and the id when both are empty.
QString trackLabel(int id, const QString& language, const QString& title);

} // namespace orvia
