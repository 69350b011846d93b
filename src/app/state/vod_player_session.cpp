/*
 * Drives one player through a list of items. begin() connects the player's signals and opens the
 * first item; from then on player reports flow through the on...() handlers into members that the
 * setters announce through m_notifier. openCurrent() resets the per-item state (position,
 * duration, error, start reached), and save() reads that same state to decide whether the progress
 * is worth storing. The end of an item leads to a countdown and next(), or to closeRequested()
 * after the last one. close() ends everything, and m_closed then turns later calls away.
 */
#include "state/vod_player_session.h"

#include "core/logging.h"
#include "core/vod_player_keys.h"
#include "core/vod_player_rules.h"
#include "services/detached.h"
#include "services/mpv_player.h"
#include "services/track_prefs.h"
#include "state/app_state.h"
#include "state/vod_progress_port.h"
#include "window/orientation.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvia {

using namespace Qt::StringLiterals;

namespace {

const QString videoFailed = u"Video açılamadı"_s;
const QString videoFailedExpired
    = u"Video açılamadı: liste hesabının süresi dolmuş. Liste sağlayıcınla görüş."_s;

constexpr int ArrowSeconds = 10;

// Rounds down, so 59.9 is stored as 59 and a resume never starts past the point reached.
std::int64_t wholeSeconds(double seconds)
{
    return static_cast<std::int64_t>(std::floor(seconds));
}

} // namespace

VodPlayerSession::VodPlayerSession(QObject* parent)
    : VodPlayerSession(Dependencies {}, parent)
{
}

VodPlayerSession::VodPlayerSession(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_clock(dependencies.clock ? std::move(dependencies.clock) : Clock::forFlows())
    , m_progress(dependencies.progress)
    , m_releaseBeforeClose(dependencies.releaseBeforeClose)
    , m_player(std::make_unique<MpvPlayer>(MpvPlayer::VodBufferBytes))
{
    m_hideTimer = m_clock->timer(Clock::Repeat::Once, [this] { onHideTimeout(); });
    m_countdownTimer = m_clock->timer(Clock::Repeat::Periodic, [this] { onCountdownTick(); });
}

VodPlayerSession::~VodPlayerSession()
{
    // The members are still whole here, so finished() goes out and a VodPlayerLaunch following
    // this session can bring the live channel back.
    close();
}

void VodPlayerSession::setItems(QList<VodItemRequest> items)
{
    if (m_items == items)
        return;
    const auto batch = m_notifier.batch();
    m_items = std::move(items);
    m_notifier.announce(this, &VodPlayerSession::itemsChanged);
    // The same titles may now belong to another position in the list.
    m_notifier.announce(this, &VodPlayerSession::indexChanged);
}

void VodPlayerSession::setStart(double start)
{
    m_notifier.assign(m_start, std::max(0.0, start), this, &VodPlayerSession::startChanged);
}

void VodPlayerSession::setState(AppState* state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

const VodItemRequest* VodPlayerSession::current() const
{
    // Null for an empty list, and also when setItems() leaves fewer items than the index needs.
    return m_index < m_items.size() ? &m_items.at(m_index) : nullptr;
}

QString VodPlayerSession::title() const
{
    const VodItemRequest* item = current();
    return item ? item->title : QString();
}

QString VodPlayerSession::subtitle() const
{
    const VodItemRequest* item = current();
    return item ? item->subtitleText() : QString();
}

QString VodPlayerSession::nextSubtitle() const
{
    return hasNext() ? m_items.at(m_index + 1).subtitleText() : QString();
}

double VodPlayerSession::sliderValue() const
{
    // During a drag the finger's value wins over the player's position, and the elapsed and
    // remaining texts follow it because they read this value.
    return m_dragValue ? *m_dragValue : vodSliderValueMs(m_position, m_duration);
}

double VodPlayerSession::sliderMaximum() const
{
    // In milliseconds: a duration of 90 s gives 90000. While the duration is unknown, 1.0 keeps
    // the slider's range from being empty.
    return m_duration > 0 ? m_duration * 1000.0 : 1.0;
}

QString VodPlayerSession::elapsedText() const
{
    return vodElapsedText(sliderValue());
}

QString VodPlayerSession::remainingText() const
{
    return vodRemainingText(sliderValue(), m_duration);
}

int VodPlayerSession::doubleTapInterval()
{
    return QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

VodProgressPort* VodPlayerSession::progress() const
{
    return m_progress ? m_progress : VodProgressPort::forPlayers();
}

void VodPlayerSession::begin()
{
    if (m_begun || m_closed || m_items.isEmpty())
        return;
    m_begun = true;
    if (m_releaseBeforeClose) {
        // The hook may run when the session is already gone, hence the guarded pointer instead of
        // this.
        const QPointer<VodPlayerSession> self(this);
        m_closeHook = AppOrientation::beforeClose().add([self]() -> QCoro::Task<> {
            if (self)
                self->m_player->dispose();
            co_return;
        });
    }
    AppOrientation::fullscreen();
    // Connected before the open, so no report about the first item is missed.
    subscribe();
    openCurrent(m_start);
    scheduleHide();
}

void VodPlayerSession::close()
{
    if (m_closed)
        return;
    // Must come before m_closed is set, since save() refuses to work on a closed session.
    save(true);
    m_closed = true;
    m_hideTimer->stop();
    m_countdownTimer->stop();
    m_graceTimers.clear();
    // Disconnected before the player is disposed of, so nothing it reports while going down
    // reaches the handlers.
    for (const QMetaObject::Connection& subscription : std::exchange(m_subscriptions, {}))
        disconnect(subscription);
    if (m_closeHook) {
        AppOrientation::beforeClose().remove(m_closeHook);
        m_closeHook = 0;
    }
    m_player->dispose();
    // A session that never began did not ask for full screen, so it must not leave it either.
    if (m_begun)
        AppOrientation::normal();
    Q_EMIT finished();
}

void VodPlayerSession::subscribe()
{
    MpvPlayer* player = m_player.get();
    m_subscriptions = {
        connect(player, &MpvPlayer::positionChanged, this, &VodPlayerSession::onPosition),
        connect(player, &MpvPlayer::durationChanged, this, &VodPlayerSession::onDuration),
        connect(player, &MpvPlayer::playingChanged, this, &VodPlayerSession::onPlaying),
        connect(player, &MpvPlayer::bufferingChanged, this, &VodPlayerSession::onBuffering),
        connect(player, &MpvPlayer::completedChanged, this, &VodPlayerSession::onCompletedReport),
        connect(player, &MpvPlayer::errorReported, this, &VodPlayerSession::onErrorReport),
        connect(player, &MpvPlayer::videoWidthChanged, this, &VodPlayerSession::onVideoWidth),
    };
    // The signals tell only of changes, so the present values are fetched once by hand.
    onPlaying();
    onBuffering();
}

// The preferences and the open are queued to the core in this order and
// nothing waits in between, so the stream opened is always the current item's.
void VodPlayerSession::openCurrent(double startSeconds)
{
    // The duration goes back to 0 here, which blocks save() until the new stream's length is
    // known; otherwise the old item's times could be stored under the new item's key. A start of 0
    // counts as reached at once, while a start of 600 has to be confirmed by a position report
    // first. Negative starts become 0.
    const VodItemRequest* item = current();
    if (m_closed || !item)
        return;
    startSeconds = std::max(0.0, startSeconds);
    {
        const auto batch = m_notifier.batch();
        setPosition(0);
        setDuration(0);
        setError(QString());
        m_resumeTarget = startSeconds;
        m_reachedStart = startSeconds == 0;
        m_lastSaved = wholeSeconds(startSeconds);
    }
    // The languages are read at each opening, so a change in the settings shows from the next item
    // or retry on.
    if (m_state)
        applyTrackPrefs(*m_player, m_state->audioLang(), m_state->subtitleLang());
    m_player->open(item->url, startSeconds > 0 ? std::optional(startSeconds) : std::nullopt);
}

void VodPlayerSession::retry()
{
    openCurrent(m_position);
}

// Needs a current item, which save() checks beforehand. The time stamp is the clock's time in
// milliseconds since its epoch, while position and duration are whole seconds.
ProgressEntry VodPlayerSession::entryNow() const
{
    const VodItemRequest& item = *current();
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(m_clock->now().time_since_epoch());
    return ProgressEntry {
        .key = item.key,
        .positionSecs = wholeSeconds(m_position),
        .durationSecs = wholeSeconds(m_duration),
        .updatedAt = now.count(),
        .title = item.title,
        .subtitle = item.subtitle,
        .image = item.image,
        .seriesId = item.seriesId,
        .dismissed = false,
    };
}

void VodPlayerSession::save(bool notify)
{
    if (m_closed || !current() || m_duration < 1 || !m_reachedStart || !m_error.isEmpty())
        return;
    // Set even when there is no store below, so that the warning comes at the pace of the saves
    // and not with each position report.
    m_lastSaved = wholeSeconds(m_position);
    VodProgressPort* port = progress();
    if (!port) {
        qCWarning(lcPrefs) << "no watch progress store for the VOD player; progress not saved";
        return;
    }
    // Nobody waits for the write. The entry is put together right here, so the caller may move on
    // to another item straight afterwards.
    startDetached(nullptr, port->saveProgress(entryNow(), notify), lcPrefs, u"saving watch progress"_s);
}

void VodPlayerSession::seekBy(double seconds)
{
    if (m_closed)
        return;
    m_player->seek(vodSeekTarget(m_position, seconds, m_duration));
    scheduleHide();
}

void VodPlayerSession::togglePlay()
{
    if (m_closed)
        return;
    m_player->togglePause();
    scheduleHide();
}

void VodPlayerSession::scheduleHide()
{
    if (!m_closed)
        m_hideTimer->start(HideDelay);
}

void VodPlayerSession::onHideTimeout()
{
    // A paused video or a running countdown keeps the overlay up. The timer fires once and is not
    // restarted here, so the overlay then stays until some later action calls scheduleHide().
    if (m_playing && m_countdown == 0)
        setOverlayVisible(false);
}

void VodPlayerSession::toggleControls()
{
    setOverlayVisible(!m_overlayVisible);
    if (m_overlayVisible)
        scheduleHide();
}

void VodPlayerSession::doubleTap(double x, double width)
{
    // With a width of 400, a tap at 200 or beyond seeks 10 seconds forward and one at 199 seeks 10
    // back.
    seekBy(x >= width / 2 ? +ArrowSeconds : -ArrowSeconds);
}

void VodPlayerSession::next()
{
    // Stopped ahead of the check, so the periodic timer does not keep ticking when there is
    // nothing to move on to.
    m_countdownTimer->stop();
    if (m_closed || !hasNext())
        return;
    // Has to run before the index moves, because the entry is built from the current item.
    save(false);
    {
        const auto batch = m_notifier.batch();
        setCountdown(0);
        setIndex(m_index + 1);
    }
    double startSeconds = 0;
    if (VodProgressPort* port = progress()) {
        // The index has moved by now, so this looks up the new item's key. Without a store or a
        // resumable entry the item starts from 0.
        const std::optional<ProgressEntry> saved = port->progressOf(current()->key);
        if (saved && saved->resumable())
            startSeconds = double(saved->positionSecs);
    }
    openCurrent(startSeconds);
    scheduleHide();
}

void VodPlayerSession::cancelCountdown()
{
    m_countdownTimer->stop();
    setCountdown(0);
}

void VodPlayerSession::onCompleted()
{
    if (m_closed)
        return;
    // The last position report may fall short of the end, so the position is set to the full
    // duration: a 1800 s episode last reported at 1799.6 is stored as 1800. Having ended also
    // counts as having reached the start, or save() could refuse.
    if (m_duration >= 1) {
        setPosition(m_duration);
        m_reachedStart = true;
        save(true);
    }
    if (!hasNext()) {
        Q_EMIT closeRequested();
        return;
    }
    {
        // The overlay is raised along with the countdown and stays up, since onHideTimeout() hides
        // nothing while the countdown is above 0.
        const auto batch = m_notifier.batch();
        setCountdown(CountdownStart);
        setOverlayVisible(true);
    }
    m_countdownTimer->start(CountdownTick);
}

void VodPlayerSession::onCountdownTick()
{
    // Starting from 8, seven ticks bring the count down to 1 and the eighth calls next(), so the
    // next item starts after 8 seconds.
    if (m_countdown > 1) {
        setCountdown(m_countdown - 1);
        return;
    }
    m_countdownTimer->stop();
    next();
}

void VodPlayerSession::beginDrag(double valueMs)
{
    // Without a known duration the slider has no scale, so no drag begins, and dragTo() and
    // endDrag() then do nothing.
    if (m_closed || !canDrag())
        return;
    m_hideTimer->stop();
    setDragValue(valueMs);
}

void VodPlayerSession::dragTo(double valueMs)
{
    if (m_dragValue)
        setDragValue(valueMs);
}

void VodPlayerSession::endDrag(double valueMs)
{
    if (!m_dragValue)
        return;
    // The slider works in milliseconds and the player in seconds: 12500 seeks to 12.5. Values
    // below 0 seek to the beginning.
    m_player->seek(std::max(0.0, valueMs) / 1000.0);
    setDragValue(std::nullopt);
    scheduleHide();
}

bool VodPlayerSession::handleKey(int key, bool isAutoRepeat)
{
    using Kind = VodPlayerKeyAction::Kind;
    // The return value tells whether the key was used up. Close only asks through
    // closeRequested(); the screen itself has to call close().
    const VodPlayerKeyAction action = vodPlayerKeyAction(key, isAutoRepeat);
    switch (action.kind) {
    case Kind::None:
        return false;
    case Kind::Close:
        Q_EMIT closeRequested();
        return true;
    case Kind::Seek:
        seekBy(action.seekSeconds);
        return true;
    case Kind::Activate:
        activate(true);
        return true;
    case Kind::PlayPause:
        activate(false);
        return true;
    case Kind::Reveal:
        setOverlayVisible(true);
        scheduleHide();
        return true;
    }
    return false;
}

// Picks one of three actions: move on to the next item during a countdown, toggle the pause, or
// reopen the stream when a message is shown. Only the Activate key skips the countdown; PlayPause
// leaves it running and toggles the player.
void VodPlayerSession::activate(bool skipsCountdown)
{
    if (skipsCountdown && m_countdown > 0) {
        next();
    } else if (m_error.isEmpty()) {
        m_player->togglePause();
        setOverlayVisible(true);
        scheduleHide();
    } else {
        retry();
    }
}

// The player announces a duration only when it changes: the next episode of
// the same length as the last reports none. Once the new stream runs (the
// player no longer opens it), the player's value is the stream's own.
void VodPlayerSession::onPosition()
{
    if (m_duration == 0 && !m_player->buffering())
        setDuration(m_player->duration());
    setPosition(m_player->position());
    // Once set, this holds until the next openCurrent(), so seeking back to before the start does
    // not stop the saves.
    if (!m_reachedStart && vodReachedStart(m_position, m_resumeTarget))
        m_reachedStart = true;
    if (m_reachedStart && vodSaveDue(m_position, m_lastSaved))
        save(false);
}

void VodPlayerSession::onDuration()
{
    setDuration(m_player->duration());
}

void VodPlayerSession::onPlaying()
{
    m_notifier.assign(m_playing, m_player->playing(), this, &VodPlayerSession::playingChanged);
}

void VodPlayerSession::onBuffering()
{
    m_notifier.assign(m_buffering, m_player->buffering(), this, &VodPlayerSession::bufferingChanged);
}

void VodPlayerSession::onCompletedReport()
{
    // The signal also comes when the flag falls back to false, which is not an end.
    if (m_player->completed())
        onCompleted();
}

// Each report has its own grace period: a picture within any of them keeps
// the message away.
void VodPlayerSession::onErrorReport(const QString& report)
{
    qCWarning(lcMpv).noquote() << u"vod error: "_s + redactUrlsIn(report);
    // Timers that have run out are cleared away at the next report, so the list does not grow with
    // a stream that keeps failing.
    std::erase_if(m_graceTimers, [](const std::unique_ptr<ClockTimer>& timer) { return !timer->isActive(); });
    auto timer = m_clock->timer(Clock::Repeat::Once, [this] { onGraceOver(); });
    timer->start(ErrorGrace);
    m_graceTimers.push_back(std::move(timer));
}

void VodPlayerSession::onGraceOver()
{
    // A picture means the stream plays in spite of the report, so no message is shown.
    if (m_player->videoWidth() != 0)
        return;
    setError(failureMessage());
}

QString VodPlayerSession::failureMessage() const
{
    // Either source is enough to blame the account, and each of them may be absent.
    const bool expired
        = (m_state && m_state->listAccountExpired()) || (progress() && progress()->listExpired());
    return expired ? videoFailedExpired : videoFailed;
}

void VodPlayerSession::onVideoWidth()
{
    // A picture that arrives after the grace period takes the message away again, which also lets
    // save() work once more.
    if (m_player->videoWidth() > 0)
        setError(QString());
}

void VodPlayerSession::setIndex(int index)
{
    m_notifier.assign(m_index, index, this, &VodPlayerSession::indexChanged);
}

void VodPlayerSession::setPosition(double position)
{
    const auto batch = m_notifier.batch();
    // While dragging, the slider shows the drag value, so a new position changes nothing there and
    // is not announced for it.
    if (m_notifier.assign(m_position, position, this, &VodPlayerSession::positionChanged) && !m_dragValue)
        m_notifier.announce(this, &VodPlayerSession::sliderChanged);
}

void VodPlayerSession::setDuration(double duration)
{
    const auto batch = m_notifier.batch();
    // Announced during a drag as well, because the remaining time depends on the duration.
    if (m_notifier.assign(m_duration, duration, this, &VodPlayerSession::durationChanged))
        m_notifier.announce(this, &VodPlayerSession::sliderChanged);
}

void VodPlayerSession::setError(QString error)
{
    m_notifier.assign(m_error, std::move(error), this, &VodPlayerSession::errorChanged);
}

void VodPlayerSession::setOverlayVisible(bool visible)
{
    m_notifier.assign(m_overlayVisible, visible, this, &VodPlayerSession::overlayVisibleChanged);
}

void VodPlayerSession::setCountdown(int countdown)
{
    m_notifier.assign(m_countdown, countdown, this, &VodPlayerSession::countdownChanged);
}

void VodPlayerSession::setDragValue(std::optional<double> valueMs)
{
    // Covers the start and the end of a drag too: dragging, the slider value and both time texts
    // are all announced by sliderChanged.
    m_notifier.assign(m_dragValue, valueMs, this, &VodPlayerSession::sliderChanged);
}

} // namespace orvia
