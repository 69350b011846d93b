/*
 * Does the player's time arithmetic: seek targets, the start and save checks, and the slider's
 * value and texts. The checks compare seconds rounded down by wholeSeconds, while the texts go
 * through toMilliseconds.
 */
#include "core/vod_player_rules.h"

#include "core/formatters.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

namespace orvia {

using namespace Qt::StringLiterals;

namespace {

constexpr std::int64_t StartSlackSeconds = 3;
constexpr std::int64_t SaveIntervalSeconds = 9;

std::int64_t wholeSeconds(double seconds)
{
    return static_cast<std::int64_t>(std::floor(seconds));
}

std::chrono::milliseconds toMilliseconds(double ms)
{
    // Negative input becomes 0, so a slider value beyond the duration leaves no time remaining
    // instead of a negative one.
    return std::chrono::milliseconds(static_cast<std::int64_t>(std::llround(std::max(0.0, ms))));
}

} // namespace

double vodSeekTarget(double position, double seconds, double duration)
{
    double target = std::max(0.0, position + seconds);
    // At 95 of 100 seconds, a seek of +10 gives 105 and is cut to 100.
    if (duration > 0)
        target = std::min(target, duration);
    return target;
}

bool vodReachedStart(double position, double resumeTarget)
{
    // A target of 60.8 is reached from 57.0 on. Without the first test, targets below 4 seconds
    // would count as reached at position 0.
    return position > 0 && wholeSeconds(position) >= wholeSeconds(resumeTarget) - StartSlackSeconds;
}

bool vodSaveDue(double position, std::int64_t lastSavedSeconds)
{
    // With 20 saved, 29.9 is not due (9 apart) but 30.0 is.
    return std::abs(wholeSeconds(position) - lastSavedSeconds) > SaveIntervalSeconds;
}

double vodSliderValueMs(double position, double duration)
{
    if (duration <= 0)
        return 0;
    return std::clamp(position * 1000.0, 0.0, duration * 1000.0);
}

QString vodElapsedText(double sliderValueMs)
{
    return formatClock(toMilliseconds(sliderValueMs));
}

QString vodRemainingText(double sliderValueMs, double duration)
{
    if (duration <= 0)
        return u"--:--"_s;
    return u"-"_s + formatClock(toMilliseconds(duration * 1000.0 - sliderValueMs));
}

} // namespace orvia
