#pragma once

namespace orvia {

// What a key event does on the VOD player screen. Key-up events never reach
// the rule; None leaves the event to the rest of the window.
struct VodPlayerKeyAction {
    enum class Kind {
        None,
        // Closes the player screen.
        Close,
        // Seeks by seekSeconds from the current position.
        Seek,
        // Starts the next item while the countdown runs; otherwise toggles
        // play and pause, or reopens a failed item.
        Activate,
        // Media play-pause: as Activate, but never skips the countdown.
        PlayPause,
        // Shows the overlay and restarts its hide timer.
        Reveal,
    };

    Kind kind = Kind::None;
    int seekSeconds = 0;

    friend bool operator==(const VodPlayerKeyAction&, const VodPlayerKeyAction&) = default;
};

// The action of a key-down (isAutoRepeat false) or key-repeat event of a
// Qt::Key. Only the seeking keys act on their repeats: holding an arrow or a
// media wind key keeps seeking, a held Enter toggles once.
VodPlayerKeyAction vodPlayerKeyAction(int key, bool isAutoRepeat);

} // namespace orvia
