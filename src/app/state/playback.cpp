/*
 * Keeps one live channel current and turns what the player reports into the state that screens
 * read. Each way to start a channel ends in play(), which sets the current channel and lets
 * reopenCurrent() queue its URL to the player. Player errors wait in a grace timer while
 * LiveReconnect retries through the same reopenCurrent(); the timer's end and the last failed
 * retry both lead to setError(). A change of the ready playlist stops playback and empties the
 * zapping list.
 */
#include "state/playback.h"

#include "core/logging.h"
#include "core/zapping.h"
#include "services/mpv_player.h"
#include "services/track_prefs.h"
#include "state/app_state.h"
#include "state/live_reconnect.h"
#include "window/orientation.h"

#include <QCoreApplication>
#include <QQmlEngine>

namespace orvia {

using namespace Qt::StringLiterals;

namespace {

// A QPointer turns null when its object is destroyed, so the post routine in create() deletes
// nothing if the application, as parent, has already done so.
QPointer<Playback> instance;

const QString streamFailed = u"Yayın açılamadı"_s;
const QString streamFailedExpired
    = u"Yayın açılamadı: liste hesabının süresi dolmuş. Liste sağlayıcınla görüş."_s;

} // namespace

PlayedChannel PlayedChannel::of(const Channel& channel)
{
    return { channel.id(), channel.displayName().toQString(), channel.url().toQString(),
        channel.logo().toQString(), channel.initials() };
}

Playback::Playback(AppState* state, Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_clock(dependencies.clock ? dependencies.clock : Clock::system())
    , m_player(std::make_unique<MpvPlayer>(MpvPlayer::LiveBufferBytes))
{
    m_errorTimer = m_clock->timer(Clock::Repeat::Once, [this] { onGraceOver(); });
    // The player and the clock are passed by reference. Both members are declared before
    // m_reconnect and so are destroyed after it; keep that order.
    m_reconnect = std::make_unique<LiveReconnect>(*m_player, *m_clock,
        LiveReconnect::Actions {
            .reopen = [this] { reopenCurrent(); }, .exhausted = [this] { onReconnectsExhausted(); } });
    connect(m_reconnect.get(), &LiveReconnect::reconnectingChanged, this, &Playback::updateBuffering);
    connect(m_player.get(), &MpvPlayer::errorReported, this, &Playback::onPlayerError);
    connect(m_player.get(), &MpvPlayer::videoWidthChanged, this, &Playback::onVideoWidth);
    connect(m_player.get(), &MpvPlayer::bufferingChanged, this, &Playback::updateBuffering);
    if (m_state)
        connect(m_state, &AppState::changed, this, &Playback::followActivePlaylist);
    // This first look only records the playlist, so that later changes have something to be
    // compared with.
    followActivePlaylist();
    if (dependencies.releaseBeforeClose) {
        // The hook can run after the controller is gone, so it holds a QPointer instead of this.
        const QPointer<Playback> self(this);
        m_closeHook = AppOrientation::beforeClose().add([self]() -> QCoro::Task<> {
            if (self)
                self->dispose();
            co_return;
        });
    }
}

Playback::~Playback()
{
    dispose();
}

Playback* Playback::create(QQmlEngine* qmlEngine, QJSEngine* jsEngine)
{
    if (!instance) {
        AppState* state = AppState::create(qmlEngine, jsEngine);
        instance = new Playback(state, Dependencies {}, QCoreApplication::instance());
        QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
        qAddPostRoutine([] { delete instance.data(); });
    }
    return instance;
}

void Playback::setCurrent(std::optional<PlayedChannel> channel)
{
    m_notifier.assign(m_current, std::move(channel), this, &Playback::currentChanged);
}

void Playback::setError(QString error)
{
    m_notifier.assign(m_error, std::move(error), this, &Playback::errorChanged);
}

void Playback::play(const PlayedChannel& channel, std::optional<ChannelList> list)
{
    if (list)
        m_list = std::move(*list);
    // The list is already replaced here, so choosing the playing channel from another screen
    // changes where zapping goes without interrupting the stream. With a message shown the same
    // channel passes on and is opened again.
    if (m_current && m_current->id == channel.id && m_error.isEmpty())
        return;
    {
        const auto batch = m_notifier.batch();
        setCurrent(channel);
        setError(QString());
        // A check still pending from the previous channel would otherwise put that channel's
        // failure on the new one.
        m_errorTimer->stop();
    }
    m_reconnect->follow();
    reopenCurrent();
}

// The preferences and the open are queued to the core in this order, and
// nothing waits in between: whatever call came last is the stream that plays,
// and it is always the current channel's.
void Playback::reopenCurrent()
{
    if (!m_current)
        return;
    if (m_state)
        applyTrackPrefs(*m_player, m_state->audioLang(), m_state->subtitleLang());
    m_player->open(m_current->url);
}

bool Playback::playFrom(const QString& channelId, ChannelListModel* list)
{
    if (!list)
        return false;
    const ChannelList& channels = list->channels();
    for (const Channel* channel : channels)
        if (channel->id() == channelId) {
            play(PlayedChannel::of(*channel), channels);
            return true;
        }
    return false;
}

bool Playback::resumeLastChannel()
{
    // False also when a channel is already current: it wins over the remembered one.
    if (m_current || !m_state || !m_state->lastChannelId())
        return false;
    const Channel* channel = m_state->live().channelById(*m_state->lastChannelId());
    if (!channel)
        return false;
    play(PlayedChannel::of(*channel), m_state->live().allChannels());
    return true;
}

void Playback::retry()
{
    if (!m_current)
        return;
    // m_current is emptied directly, without setCurrent(), so no signal announces an empty
    // channel. play() then finds no equal id to return early on, and the local copy keeps its
    // argument alive.
    const PlayedChannel channel = *std::exchange(m_current, std::nullopt);
    play(channel);
}

std::optional<PlayedChannel> Playback::step(int delta)
{
    if (m_list.isEmpty() || !m_current)
        return std::nullopt;
    // Stays -1 when the current channel is not in the list; zapTarget() decides what follows from
    // that. If an id occurs twice, the first position counts.
    qsizetype index = -1;
    for (qsizetype i = 0; i < m_list.size(); ++i)
        if (m_list.at(i).id() == m_current->id) {
            index = i;
            break;
        }
    const std::optional<qsizetype> target = zapTarget(index, delta, m_list.size());
    if (!target)
        return std::nullopt;
    const PlayedChannel next = PlayedChannel::of(m_list.at(*target));
    // If the target has the current id and no message is shown, play() leaves the stream alone,
    // and the channel is still returned.
    play(next);
    return next;
}

void Playback::stop()
{
    // Reconnects end first, so none reopens the stream being stopped. A grace timer that still
    // runs finds no current channel and sets no message.
    m_reconnect->cancel();
    setCurrent(std::nullopt);
    m_player->stop();
}

void Playback::dispose()
{
    // Can run twice, from the close hook and again from the destructor. The timer and the
    // reconnects stop before the player is released, so neither acts on a released player.
    if (m_errorTimer)
        m_errorTimer->stop();
    if (m_reconnect)
        m_reconnect->cancel();
    if (m_player)
        m_player->dispose();
    if (m_closeHook) {
        AppOrientation::beforeClose().remove(m_closeHook);
        m_closeHook = 0;
    }
}

// Every report pushes the check back: only the last one counts.
void Playback::onPlayerError(const QString& report)
{
    qCWarning(lcMpv).noquote() << u"mpv error: "_s + redactUrlsIn(report);
    // Restarting moves the deadline: reports at 0 s and 2 s lead to one check at 5 s.
    m_errorTimer->start(ErrorGrace);
}

// While a dropped stream is being reopened its attempts decide, not the
// reports of each try.
void Playback::onGraceOver()
{
    // A width other than 0 means a picture is running, so the reported error did not end playback.
    if (!m_current || m_player->videoWidth() != 0 || m_reconnect->reconnecting())
        return;
    setError(failureMessage());
}

void Playback::onReconnectsExhausted()
{
    // The message is set right here, so a check left over from the last report has nothing to add.
    m_errorTimer->stop();
    if (m_current)
        setError(failureMessage());
}

QString Playback::failureMessage() const
{
    return m_state && m_state->listAccountExpired() ? streamFailedExpired : streamFailed;
}

void Playback::onVideoWidth()
{
    // A picture that starts after the grace period takes the message away again. A width falling
    // back to 0 changes nothing here.
    if (m_player->videoWidth() > 0 && !m_error.isEmpty())
        setError(QString());
}

void Playback::updateBuffering()
{
    // The reconnecting part keeps the indicator on between two tries, when the player itself may
    // not be buffering.
    m_notifier.assign(
        m_buffering, m_player->buffering() || m_reconnect->reconnecting(), this, &Playback::bufferingChanged);
}

// The active playlist while the phase is ready, else none: when it changes,
// what played belongs to another list.
void Playback::followActivePlaylist()
{
    const std::optional<qint64> now = m_state ? m_state->readyPlaylistId() : std::nullopt;
    // The outer optional tells whether there was a look before, the inner one whether a playlist
    // was ready. From unset to 7 only records; from 7 to none, or from 7 to 8, goes on to stop
    // playback.
    if (m_playlistId && *m_playlistId == now)
        return;
    const bool first = !m_playlistId;
    m_playlistId = now;
    if (first)
        return;
    if (m_current)
        stop();
    // Emptied even when nothing was playing, so that no channel of the former playlist stays in
    // the zapping list.
    m_list = ChannelList();
}

} // namespace orvia
