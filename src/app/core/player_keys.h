#pragma once

namespace orvia {

// What a key event does on the full-screen live player. Key-up events never
// reach the rule; None leaves the event to the rest of the window.
enum class PlayerKeyAction {
    None,
    // Closes the player screen.
    Close,
    // Zaps to the previous (Previous) or the next (Next) channel of the list.
    Previous,
    Next,
    // Retries a failed channel, otherwise shows or hides the overlay.
    Activate,
    // Opens the tracks sheet.
    Tracks,
    // Shows the overlay and restarts its hide timer.
    Reveal,
};

// The action of a key-down (isAutoRepeat false) or key-repeat event of a
// Qt::Key. Only the zapping keys act on their repeats: a held Enter toggles
// the overlay once and a held Escape closes the screen once.
PlayerKeyAction playerKeyAction(int key, bool isAutoRepeat);

} // namespace orvia
