/*
 * Turns one series of the VOD library, its separately fetched details and the saved progress into
 * the values and models that a detail screen binds to. rebuild() looks up the series, requests the
 * details, then runs derive() and show(), in that order; the arrival of the details and the choice
 * of a season repeat only the last two. A change of state or id first clears what is held about
 * the old series. The play actions build a queue from the details and hand it out through
 * playRequested().
 */
#include "state/series_detail_flow.h"

#include "core/errors.h"
#include "core/logging.h"
#include "core/vod_labels.h"
#include "services/detached.h"
#include "services/watch_progress.h"
#include "state/vod_requests.h"
#include "state/vod_state.h"

using namespace Qt::StringLiterals;

namespace orvia {

namespace {

QList<ChipEntry> seasonChipsOf(const QList<int>& seasons)
{
    if (seasons.size() < 2)
        return {};
    QList<ChipEntry> chips;
    chips.reserve(seasons.size());
    for (int season : seasons)
        chips.append({ .id = QString::number(season), .label = seasonChipLabel(season), .icon = {} });
    return chips;
}

// A detail that is present but empty counts as missing, so the list's text shows instead of a
// blank.
QString textOr(const std::optional<QString>& detail, Text fromList)
{
    return detail && !detail->isEmpty() ? *detail : fromList.toQString();
}

} // namespace

SeriesDetailFlow::SeriesDetailFlow(QObject* parent)
    : QObject(parent)
    , m_seasonChips(std::make_unique<ChipListModel>())
    , m_episodes(std::make_unique<EpisodeListModel>())
{
}

SeriesDetailFlow::~SeriesDetailFlow() = default;

VodState* SeriesDetailFlow::vodState() const
{
    return m_vodState;
}

void SeriesDetailFlow::setVodState(VodState* vodState)
{
    if (m_vodState == vodState)
        return;
    disconnect(m_vodConnection);
    m_vodState = vodState;
    if (m_vodState)
        m_vodConnection = connect(m_vodState, &VodState::changed, this, &SeriesDetailFlow::rebuild);
    Q_EMIT vodStateChanged();
    // This clears m_requested, without which rebuild() would not ask for the new series' details.
    forgetSeries();
    rebuild();
}

void SeriesDetailFlow::setItemId(const QString& itemId)
{
    if (m_itemId == itemId)
        return;
    m_itemId = itemId;
    Q_EMIT itemIdChanged();
    forgetSeries();
    rebuild();
}

// Another state or id: a new series, asked about once more; an answer under
// way belongs to the old one.
void SeriesDetailFlow::forgetSeries()
{
    m_series = {};
    m_info.reset();
    m_requested = false;
    m_infoPending = false;
    m_failure.clear();
    m_chosenSeason.reset();
    ++m_generation;
}

void SeriesDetailFlow::classBegin()
{
    m_complete = false;
}

void SeriesDetailFlow::componentComplete()
{
    m_complete = true;
    rebuild();
}

std::optional<ProgressEntry> SeriesDetailFlow::progressOf(const QString& key) const
{
    return m_vodState ? m_vodState->progressOf(key) : std::nullopt;
}

QList<VodItemRequest> SeriesDetailFlow::playRequestsFrom(const QString& episodeId) const
{
    const Series* held = series();
    if (!held || !m_info || !m_vodState || !m_vodState->playlistId())
        return {};
    const std::vector<Episode> queue = playQueueFrom(*m_info, episodeId);
    const QPointer<VodState> vod = m_vodState;
    return episodeRequests(*held, queue, [vod](const Episode& episode) { return vod->episodeUrl(episode); });
}

void SeriesDetailFlow::selectSeason(int season)
{
    // The comparison is with the recorded choice, not the season on screen: picking the season
    // shown by default still records it, and a later change of the resume point then no longer
    // moves the list.
    if (!m_info || !m_info->seasons().contains(season) || m_chosenSeason == season)
        return;
    m_chosenSeason = season;
    derive();
    show();
}

void SeriesDetailFlow::playResumePoint()
{
    if (m_resume)
        play(m_resume->episode.id, double(m_resume->start.count()));
}

void SeriesDetailFlow::playEpisode(const QString& episodeId)
{
    // Episodes are found by their key, which is the id with an e in front: id 42 is looked up as
    // e42.
    const Episode* episode = m_info ? episodeWithKey(*m_info, u'e' + episodeId) : nullptr;
    if (episode)
        play(episodeId, double(resumeStart(progressOf(episodeKey(*episode))).count()));
}

void SeriesDetailFlow::play(const QString& episodeId, double startSeconds)
{
    // Details that have not arrived, an unknown episode or a missing playlist id give an empty
    // queue, and then nothing is emitted.
    const QList<VodItemRequest> items = playRequestsFrom(episodeId);
    if (!items.isEmpty())
        Q_EMIT playRequested(items, startSeconds);
}

void SeriesDetailFlow::toggleFavorite()
{
    if (const Series* held = series(); held && m_vodState)
        m_vodState->toggleFavorite(*held);
}

void SeriesDetailFlow::rebuild()
{
    if (!m_complete)
        return;
    lookUpSeries();
    requestInfoOnce();
    derive();
    show();
}

// A reload of the library hands out new records: the series is looked up
// again, and the one held stays while the new library lacks it.
void SeriesDetailFlow::lookUpSeries()
{
    if (!m_vodState)
        return;
    const Library<Series>& library = m_vodState->series();
    if (const Series* found = library.byId(m_itemId))
        m_series = VodItems<Series>(library.catalog(), { found });
}

void SeriesDetailFlow::requestInfoOnce()
{
    // Without a series or a playlist id m_requested stays false, so the next change of the VOD
    // state tries again. After a failed request it stays true, and only forgetSeries() opens the
    // way for another.
    if (m_requested || !series() || !m_vodState || !m_vodState->playlistId())
        return;
    // Both flags are set before the call because a QCoro task runs at once up to its first
    // suspension: an answer that needs no wait clears m_infoPending inside the call, and setting
    // it afterwards would leave it stuck.
    m_requested = true;
    m_infoPending = true;
    startDetached(this, fetchInfo(m_series, m_generation), lcXtream, u"Series details"_s);
}

// held is taken by value: the coroutine's own copy keeps the record given to seriesInfo() alive
// even if the flow replaces m_series during the wait.
QCoro::Task<> SeriesDetailFlow::fetchInfo(VodItems<Series> held, quint64 generation)
{
    const QPointer<SeriesDetailFlow> self(this);
    std::optional<SeriesInfo> info;
    QString failure;
    try {
        info = co_await m_vodState->seriesInfo(held.at(0));
    } catch (...) {
        failure = seriesInfoFailedText(friendlyError(std::current_exception(), QString()));
    }
    // Example: a request starts with generation 3, then the id changes and m_generation becomes 4.
    // The old answer ends here and leaves the m_infoPending of the new request alone.
    if (!self || generation != m_generation)
        co_return;
    m_infoPending = false;
    m_info = std::move(info);
    m_failure = failure;
    derive();
    show();
}

// The resume point, the chips and the season's episodes, from the details
// and the progress as they are now.
void SeriesDetailFlow::derive()
{
    const Series* held = series();
    if (!held || !m_info) {
        m_resume.reset();
        m_seasonChips->setChips({});
        m_episodes->setEpisodes({}, {}, {});
        return;
    }
    const WatchProgress* progress = m_vodState ? m_vodState->progress() : nullptr;
    m_resume = seriesResumePoint(*m_info, progress ? progress->lastOfSeries(held->seriesId()) : std::nullopt);
    m_seasonChips->setChips(seasonChipsOf(m_info->seasons()));
    // The orvia:: is needed because the member shownSeason() hides the free function of that name.
    const std::optional<int> season = orvia::shownSeason(*m_info, m_chosenSeason, m_resume);
    const QList<Episode>* episodes = season ? m_info->season(*season) : nullptr;
    const auto lookup = [this](const QString& key) { return progressOf(key); };
    m_episodes->setEpisodes(
        episodes ? *episodes : QList<Episode>(), lookup, m_resume ? m_resume->episode.id : QString());
}

void SeriesDetailFlow::show()
{
    Shown shown;
    if (const Series* held = series()) {
        const SeriesInfo& info = m_info ? *m_info : SeriesInfo::empty();
        const QList<int> seasons = info.seasons();
        shown.found = true;
        shown.title = held->displayName().toQString();
        shown.posterUrl = held->cover().toQString();
        shown.facts = seriesFacts(*held, seasons.size());
        shown.quality = held->quality().toQString();
        shown.plot = textOr(info.plot, held->plot());
        shown.genre = textOr(info.genre, held->genre());
        shown.cast = info.cast.value_or(QString());
        shown.loading = m_infoPending;
        shown.errorText = m_failure;
        // This needs details at hand, so a series still loading or failed is not reported as
        // having no episodes.
        shown.noEpisodes = m_info && seasons.isEmpty();
        shown.hasResumePoint = m_resume.has_value();
        shown.playLabel = m_resume ? m_resume->label : u"İzle"_s;
        shown.favorite = m_vodState && m_vodState->isFavorite(*held);
        const std::optional<int> season
            = m_info ? orvia::shownSeason(info, m_chosenSeason, m_resume) : std::nullopt;
        shown.season = season.value_or(NoSeason);
    }
    // One signal serves all the shown properties, so an unchanged snapshot stays quiet instead of
    // making their bindings evaluate again.
    if (shown == m_shown)
        return;
    m_shown = std::move(shown);
    Q_EMIT shownChanged();
}

} // namespace orvia
