/*
 * Asks the app state about remote playlists on a repeating timer, one check at a time. Changes of
 * state and enabled end in updateTimer(), which starts the timer when both allow it and stops it
 * otherwise. A tick marks the poll busy and starts check() detached; the end of check() clears the
 * mark, whether the request succeeded or threw.
 */
#include "state/remote_playlist_poll.h"

#include "core/errors.h"
#include "core/logging.h"
#include "services/detached.h"
#include "state/app_state.h"

namespace orvia {

using namespace Qt::StringLiterals;

RemotePlaylistPoll::RemotePlaylistPoll(QObject* parent)
    : QObject(parent)
{
    m_timer.setInterval(DefaultInterval);
    connect(&m_timer, &QTimer::timeout, this, &RemotePlaylistPoll::tick);
}

void RemotePlaylistPoll::setState(AppState* state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
    updateTimer();
}

void RemotePlaylistPoll::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    Q_EMIT enabledChanged();
    updateTimer();
}

void RemotePlaylistPoll::setInterval(int milliseconds)
{
    if (m_timer.interval() == milliseconds)
        return;
    m_timer.setInterval(milliseconds);
    Q_EMIT intervalChanged();
}

void RemotePlaylistPoll::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void RemotePlaylistPoll::updateTimer()
{
    // start() on a running timer begins the interval anew, so a new state waits a full interval
    // for its first check.
    if (m_enabled && m_state)
        m_timer.start();
    else
        m_timer.stop();
}

void RemotePlaylistPoll::tick()
{
    if (m_busy || !m_state)
        return;
    setBusy(true);
    startDetached(this, check(), lcPlaylist, u"Remote playlist check"_s);
}

QCoro::Task<> RemotePlaylistPoll::check()
{
    // The poll can be destroyed while the check is suspended, so no member is touched after that
    // until self is tested.
    const QPointer<RemotePlaylistPoll> self(this);
    const QPointer<AppState> state = m_state;
    try {
        if (state)
            co_await state->checkRemotePlaylists();
    } catch (...) {
        // Not expected (the check keeps its failures); the next tick tries again.
        qCWarning(lcPlaylist).noquote()
            << u"Remote playlist check failed: "_s + errorText(std::current_exception());
    }
    if (!self)
        co_return;
    setBusy(false);
    Q_EMIT checked();
}

} // namespace orvia
