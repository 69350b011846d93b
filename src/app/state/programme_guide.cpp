/*
 * Keeps the guide shown for one channel: its number and name, the entries fetched for it and the
 * view computed from them. A new state or channel id goes through lookUpChannel() and loadIfNew();
 * load() starts fetch() with a generation number, and a result that is still current lands in
 * m_entries. refresh() recomputes the view from the entries, the pending flag, the clock and
 * m_compact, so these must be set before it is called.
 */
#include "state/programme_guide.h"

#include "core/errors.h"
#include "core/logging.h"
#include "services/detached.h"
#include "state/app_state.h"
#include "state/playback.h"

#include <chrono>

namespace orvia {

using namespace Qt::StringLiterals;

namespace {

EpochMs epochMs(Clock::TimePoint time)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

} // namespace

ProgrammeGuide::ProgrammeGuide(QObject* parent)
    : ProgrammeGuide(Clock::forFlows(), parent)
{
}

ProgrammeGuide::ProgrammeGuide(std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock ? std::move(clock) : Clock::system())
    , m_upcoming(std::make_unique<UpcomingProgrammes>())
{
    // Gives m_view a starting value for the first refresh() to compare against.
    m_view = guideViewAt({}, false, epochMs(m_clock->now()), m_compact);
}

ProgrammeGuide::~ProgrammeGuide() = default;

AppState* ProgrammeGuide::state() const
{
    return m_state;
}

Playback* ProgrammeGuide::playback() const
{
    return m_playback;
}

void ProgrammeGuide::setState(AppState* state)
{
    if (m_state == state)
        return;
    disconnect(m_stateConnection);
    m_state = state;
    if (m_state)
        m_stateConnection = connect(m_state, &AppState::changed, this, &ProgrammeGuide::onStateChanged);
    Q_EMIT stateChanged();
    // Another state holds other channels under the same ids.
    m_requestedId.reset();
    lookUpChannel();
    loadIfNew();
}

void ProgrammeGuide::setPlayback(Playback* playback)
{
    if (m_playback == playback)
        return;
    for (const QMetaObject::Connection& connection : std::as_const(m_playbackConnections))
        disconnect(connection);
    m_playbackConnections.clear();
    m_playback = playback;
    if (m_playback) {
        // These signals only prompt a recomputation; no playback value goes into guideViewAt().
        for (auto signal :
            { &Playback::currentChanged, &Playback::errorChanged, &Playback::bufferingChanged })
            m_playbackConnections.append(connect(m_playback, signal, this, &ProgrammeGuide::refresh));
    }
    Q_EMIT playbackChanged();
}

void ProgrammeGuide::setChannelId(const QString& channelId)
{
    if (m_channelId == channelId)
        return;
    m_channelId = channelId;
    Q_EMIT channelIdChanged();
    lookUpChannel();
    loadIfNew();
}

void ProgrammeGuide::setCompact(bool compact)
{
    if (m_compact == compact)
        return;
    m_compact = compact;
    Q_EMIT compactChanged();
    refresh();
}

OnAirProgramme ProgrammeGuide::onAir() const
{
    return m_view.onAir ? OnAirProgramme::of(*m_view.onAir) : OnAirProgramme();
}

void ProgrammeGuide::classBegin()
{
    // Holds back loading while QML sets the properties one by one; componentComplete() then starts
    // a single load for the final channel.
    m_complete = false;
}

void ProgrammeGuide::componentComplete()
{
    m_complete = true;
    loadIfNew();
}

void ProgrammeGuide::refresh()
{
    const GuideView view = guideViewAt(m_entries, m_pending, epochMs(m_clock->now()), m_compact);
    // Set before the signal, so a handler of shownChanged finds the upcoming lines in step with
    // the view.
    m_upcoming->setLines(view.upcoming);
    if (view == m_view)
        return;
    m_view = view;
    Q_EMIT shownChanged();
}

void ProgrammeGuide::loadIfNew()
{
    // setState() resets m_requestedId, which then matches no channel id, so the same id is loaded
    // again from the new state.
    if (!m_complete || !m_state || m_requestedId == m_channelId)
        return;
    load();
}

void ProgrammeGuide::load()
{
    m_requestedId = m_channelId;
    // Raised even when no channel is found, so a fetch still running becomes outdated. After a
    // switch from channel A (generation 1) to B (2), A's late answer still carries 1 and is
    // dropped in fetch().
    const quint64 generation = ++m_generation;
    m_entries.clear();
    const Channel* channel = m_channelId.isEmpty() ? nullptr : m_state->live().channelById(m_channelId);
    // A channel the catalogue does not hold has no guide to ask for.
    setPending(channel != nullptr);
    refresh();
    if (channel)
        startDetached(this, fetch(*channel, generation), lcXtream, u"Short guide"_s);
}

// Takes the channel by value: the coroutine outlives load(), and the catalogue's record may go
// while it waits.
QCoro::Task<> ProgrammeGuide::fetch(Channel channel, quint64 generation)
{
    const QPointer<ProgrammeGuide> self(this);
    const QPointer<AppState> state = m_state;
    QList<EpgEntry> entries;
    try {
        if (state)
            entries = co_await state->epgFor(channel);
    } catch (...) {
        // A failure ends as an empty guide; the pending flag is still cleared below.
        qCWarning(lcXtream).noquote() << u"Short guide failed: "_s + errorText(std::current_exception());
    }
    // self is tested first because m_generation lives in the object it guards. An outdated result
    // leaves the pending flag alone, as that now belongs to the newer load.
    if (!self || generation != m_generation)
        co_return;
    m_entries = std::move(entries);
    setPending(false);
    refresh();
}

void ProgrammeGuide::onStateChanged()
{
    lookUpChannel();
    refresh();
}

void ProgrammeGuide::lookUpChannel()
{
    const Channel* channel
        = m_state && !m_channelId.isEmpty() ? m_state->live().channelById(m_channelId) : nullptr;
    // Number 0 and an empty name stand for no channel.
    const int number = channel ? int(channel->number()) : 0;
    const QString name = channel ? channel->displayName().toQString() : QString();
    if (number == m_channelNumber && name == m_channelName)
        return;
    m_channelNumber = number;
    m_channelName = name;
    Q_EMIT channelChanged();
}

void ProgrammeGuide::setPending(bool pending)
{
    if (m_pending == pending)
        return;
    m_pending = pending;
    Q_EMIT pendingChanged();
}

} // namespace orvia
