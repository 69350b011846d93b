#pragma once

#include "models.h"

#include <QString>

#include <chrono>

// Short texts for dates, clocks and durations shown across the screens.
// Instants are EpochMs and are shown in the local time zone; durations are
// std::chrono durations (std::chrono::seconds converts without a cast).
namespace orvia {

// "5 Oca 2025": day without a leading zero, Turkish month abbreviation, year.
QString formatDate(EpochMs instant);
// "01:05" below one hour, "1:02:05" from one hour on.
QString formatClock(std::chrono::milliseconds duration);
// "45 sn", "12 dk", "1 sa 30 dk".
QString formatDuration(std::chrono::milliseconds duration);
// Local time of day on the 24-hour clock: "09:05".
QString hhmm(EpochMs instant);

} // namespace orvia
