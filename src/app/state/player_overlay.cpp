/*
 * Decides when the live player's overlay is visible and turns keys and swipes into zaps, retries
 * or toggles. What shows the overlay also restarts one single-shot timer, whose end hides it.
 * enter() and leave() bracket full screen with a shared flag, and beginTracks() holds the timer
 * until endTracks() or another reason to show the overlay starts it again.
 */
#include "state/player_overlay.h"

#include "core/player_keys.h"
#include "state/app_state.h"
#include "state/playback.h"
#include "window/orientation.h"

#include <cmath>
#include <optional>

namespace orvia {

PlayerOverlay::PlayerOverlay(QObject* parent)
    : PlayerOverlay(Clock::forFlows(), parent)
{
}

PlayerOverlay::PlayerOverlay(std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock ? std::move(clock) : Clock::system())
{
    m_hideTimer = m_clock->timer(Clock::Repeat::Once, [this] { setOverlayVisible(false); });
}

PlayerOverlay::~PlayerOverlay()
{
    leave();
}

void PlayerOverlay::setPlayback(Playback* playback)
{
    if (m_playback == playback)
        return;
    m_playback = playback;
    Q_EMIT playbackChanged();
}

void PlayerOverlay::setState(AppState* state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

void PlayerOverlay::setOverlayVisible(bool visible)
{
    if (m_overlayVisible == visible)
        return;
    m_overlayVisible = visible;
    Q_EMIT overlayVisibleChanged();
}

void PlayerOverlay::enter()
{
    // Entering again without leave() requests full screen no second time but still shows the
    // overlay.
    if (!m_entered) {
        m_entered = true;
        AppOrientation::fullscreen();
    }
    reveal();
}

void PlayerOverlay::leave()
{
    // Stopped before the flag is checked, because toggle() or reveal() can start the timer without
    // enter().
    m_hideTimer->stop();
    if (!m_entered)
        return;
    m_entered = false;
    AppOrientation::normal();
}

void PlayerOverlay::scheduleHide()
{
    m_hideTimer->start(HideDelay);
}

void PlayerOverlay::toggle()
{
    // When this hides the overlay, the timer keeps running; its end then finds nothing to change
    // and emits no signal.
    setOverlayVisible(!m_overlayVisible);
    if (m_overlayVisible)
        scheduleHide();
}

void PlayerOverlay::reveal()
{
    setOverlayVisible(true);
    scheduleHide();
}

void PlayerOverlay::step(int delta)
{
    if (!m_playback)
        return;
    const std::optional<PlayedChannel> now = m_playback->step(delta);
    if (!now)
        return;
    // Recorded only after a step that gave a channel.
    if (m_state)
        m_state->rememberChannel(now->id);
    reveal();
}

void PlayerOverlay::activate()
{
    if (m_playback && !m_playback->error().isEmpty())
        m_playback->retry();
    else
        toggle();
}

void PlayerOverlay::endSwipe(double dragDelta)
{
    // Exactly 60 pixels still does nothing; -61 zaps to the next channel and 61 to the previous
    // one.
    if (std::abs(dragDelta) <= SwipeDistance)
        return;
    step(dragDelta < 0 ? +1 : -1);
}

void PlayerOverlay::beginTracks()
{
    // Stopped before the signal, so an endTracks() called from its handler is not undone.
    m_hideTimer->stop();
    Q_EMIT tracksRequested();
}

void PlayerOverlay::endTracks()
{
    scheduleHide();
}

bool PlayerOverlay::handleKey(int key, bool isAutoRepeat)
{
    // True means the key was the player's, even if a zap found no channel to go to.
    switch (playerKeyAction(key, isAutoRepeat)) {
    case PlayerKeyAction::None:
        return false;
    case PlayerKeyAction::Close:
        Q_EMIT closeRequested();
        return true;
    case PlayerKeyAction::Previous:
        step(-1);
        return true;
    case PlayerKeyAction::Next:
        step(+1);
        return true;
    case PlayerKeyAction::Activate:
        activate();
        return true;
    case PlayerKeyAction::Tracks:
        beginTracks();
        return true;
    case PlayerKeyAction::Reveal:
        reveal();
        return true;
    }
    return false;
}

} // namespace orvia
