#pragma once

#include <QString>

#include <cstdint>

namespace orvia {

// The arithmetic of the VOD player screen, on positions and durations in
// seconds as libmpv reports them (fractions included) and on whole seconds
// where progress is stored. Pure functions.

// position + seconds, never before the start and, once the duration is
// known (greater than zero), never past the end.
double vodSeekTarget(double position, double seconds, double duration);

// Playback has arrived at a requested start: the whole-second position is at
// most 3 seconds short of it (a start offset lands on a key frame, often a
// little early), and playback has moved at all.
bool vodReachedStart(double position, double resumeTarget);

// A periodic save is due: the whole-second position is more than 9 seconds
// away, either way, from the last saved one.
bool vodSaveDue(double position, std::int64_t lastSavedSeconds);

// The slider's value in milliseconds while nothing is dragged: the position
// within 0..duration, or 0 without a duration.
double vodSliderValueMs(double position, double duration);

// The elapsed-time text for a slider value in milliseconds.
QString vodElapsedText(double sliderValueMs);
// "-" and the time left after the slider value, or "--:--" without a duration.
QString vodRemainingText(double sliderValueMs, double duration);

} // namespace orvia
