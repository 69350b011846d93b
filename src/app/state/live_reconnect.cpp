/*
 * Follows a live stream and reopens it when it drops. follow() starts in Opening, a video width
 * above zero leads to Watching, and progress keeps restarting the stall timer. A stall, an end of
 * the stream or a failed reopening ends in onDropped(), which waits for the delay of
 * reconnectDelay() before onAttemptDue() reopens. A picture resets the attempt count; when no
 * delay is left, following stops and exhausted is called.
 */
#include "state/live_reconnect.h"

#include "core/logging.h"
#include "core/zapping.h"
#include "services/mpv_player.h"

namespace orvia {

LiveReconnect::LiveReconnect(MpvPlayer& player, Clock& clock, Actions actions, QObject* parent)
    : QObject(parent)
    , m_player(player)
    , m_actions(std::move(actions))
    , m_stallTimer(clock.timer(Clock::Repeat::Once, [this] { onDropped(); }))
    , m_attemptTimer(clock.timer(Clock::Repeat::Once, [this] { onAttemptDue(); }))
{
    connect(&m_player, &MpvPlayer::videoWidthChanged, this, &LiveReconnect::onVideoWidth);
    connect(&m_player, &MpvPlayer::positionChanged, this, &LiveReconnect::onProgress);
    connect(&m_player, &MpvPlayer::playingChanged, this, &LiveReconnect::onProgress);
    connect(&m_player, &MpvPlayer::completedChanged, this, &LiveReconnect::onCompleted);
    connect(&m_player, &MpvPlayer::openFailed, this, &LiveReconnect::onOpenFailed);
}

LiveReconnect::~LiveReconnect() = default;

void LiveReconnect::setStage(Stage stage)
{
    const bool was = reconnecting();
    m_stage = stage;
    if (was != reconnecting())
        Q_EMIT reconnectingChanged();
}

void LiveReconnect::follow()
{
    cancel();
    setStage(Stage::Opening);
}

void LiveReconnect::cancel()
{
    m_stallTimer->stop();
    m_attemptTimer->stop();
    m_attempts = 0;
    setStage(Stage::Off);
}

void LiveReconnect::onVideoWidth()
{
    // While Waiting, a late width from the dropped stream must not reset the count or leave the
    // stage with an attempt still scheduled.
    if (m_player.videoWidth() <= 0 || m_stage == Stage::Off || m_stage == Stage::Waiting)
        return;
    m_attempts = 0;
    setStage(Stage::Watching);
    onProgress();
}

// Every move of the position, and every resume, starts the stall limit anew;
// a pause stops it, since a paused stream stands still on purpose.
void LiveReconnect::onProgress()
{
    if (!watched())
        return;
    if (m_player.playing())
        m_stallTimer->start(StallLimit);
    else
        m_stallTimer->stop();
}

void LiveReconnect::onCompleted()
{
    if (m_player.completed() && watched())
        onDropped();
}

void LiveReconnect::onOpenFailed()
{
    // A failure in Opening is not retried; only reopened streams count.
    if (m_stage == Stage::Reopening)
        onDropped();
}

void LiveReconnect::onDropped()
{
    m_stallTimer->stop();
    // Counted before the lookup, so the first drop asks for attempt 1. If count 6 has no delay,
    // five attempts were made, hence the minus one below.
    const std::optional<std::chrono::seconds> delay = reconnectDelay(++m_attempts);
    if (!delay) {
        qCWarning(lcMpv) << "the live stream did not come back after" << m_attempts - 1 << "attempts";
        m_attempts = 0;
        setStage(Stage::Off);
        if (m_actions.exhausted)
            m_actions.exhausted();
        return;
    }
    qCInfo(lcMpv) << "the live stream dropped; attempt" << m_attempts << "in" << delay->count() << "s";
    setStage(Stage::Waiting);
    m_attemptTimer->start(*delay);
}

// A reopened stream that hangs without a position is caught by the stall
// limit as well; one that fails to open reports openFailed.
void LiveReconnect::onAttemptDue()
{
    // Stage and timer are set before reopen() because it may fail at once: onOpenFailed() must
    // then find Reopening, and onDropped() must stop the timer.
    setStage(Stage::Reopening);
    m_stallTimer->start(StallLimit);
    if (m_actions.reopen)
        m_actions.reopen();
}

} // namespace orvia
