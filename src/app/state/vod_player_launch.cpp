/*
 * Lends playback to a VOD page and takes it back: open() notes and pauses the live player,
 * follow() ties the loan to the page's session, and finish() reopens the channel. m_active spans
 * the loan, so a second open() or a repeated finish() does nothing.
 */
#include "state/vod_player_launch.h"

#include "services/mpv_player.h"
#include "state/app_state.h"
#include "state/playback.h"
#include "state/vod_player_session.h"

#include <algorithm>

namespace orvia {

VodPlayerLaunch::VodPlayerLaunch(QObject* parent)
    : QObject(parent)
{
}

void VodPlayerLaunch::setPlayback(Playback* playback)
{
    if (m_playback == playback)
        return;
    m_playback = playback;
    Q_EMIT playbackChanged();
}

void VodPlayerLaunch::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
}

void VodPlayerLaunch::open(const QList<VodItemRequest>& items, double startSeconds)
{
    if (items.isEmpty() || m_active)
        return;
    // Noted before the pause below, which would otherwise hide that the channel was playing.
    m_liveWasRunning = m_playback && m_playback->hasCurrent() && m_playback->player()->playing();
    if (m_playback)
        m_playback->player()->pause();
    m_items = items;
    m_start = std::max(0.0, startSeconds);
    // Announced before the page is asked for, so the page is built from the new items and start.
    Q_EMIT requestChanged();
    setActive(true);
    Q_EMIT pageRequested();
}

void VodPlayerLaunch::follow(VodPlayerSession* session)
{
    if (!m_active)
        return;
    if (!session || session->closed()) {
        finish();
        return;
    }
    m_session = session;
    connect(session, &VodPlayerSession::finished, this, &VodPlayerLaunch::finish, Qt::UniqueConnection);
}

// After the session's last save: the channel comes back over the progress
// already stored.
void VodPlayerLaunch::finish()
{
    if (!m_active)
        return;
    if (m_session)
        disconnect(m_session, nullptr, this, nullptr);
    m_session.clear();
    setActive(false);
    // Cleared as it is read, so one opening brings the channel back at most once.
    if (std::exchange(m_liveWasRunning, false) && m_playback)
        m_playback->retry();
}

} // namespace orvia
