/*
 * Turns typed text into a delayed query, and the query into list models plus the view that says
 * what they stand for. setText() starts the debounce timer, its callback passes the text to
 * setQuery(), and update() rebuilds the results from the query in effect. A catalogue change
 * enters at update() too, so the lists follow it without a keystroke. The two channel models are
 * bound to one AppState's catalogue and are replaced along with it.
 */
#include "state/live_search.h"

#include "core/library.h"
#include "core/live_labels.h"
#include "state/app_state.h"

namespace orvia {

LiveSearch::LiveSearch(QObject* parent)
    : LiveSearch(Clock::forFlows(), parent)
{
}

LiveSearch::LiveSearch(std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock ? std::move(clock) : Clock::system())
    , m_categories(std::make_unique<ChipListModel>())
{
    // The text is read when the timer fires, not when it is started.
    m_debounce = m_clock->timer(Clock::Repeat::Once, [this] { setQuery(m_text); });
}

LiveSearch::~LiveSearch() = default;

void LiveSearch::setState(AppState* state)
{
    if (m_state == state)
        return;
    if (m_state)
        disconnect(m_state, nullptr, this, nullptr);
    m_state = state;
    const LiveCatalog* catalogue = state ? &state->live() : nullptr;
    // Both models are replaced before stateChanged(), the signal on which QML reads their pointers
    // again.
    m_recent = std::make_unique<ChannelListModel>(catalogue);
    m_channels = std::make_unique<ChannelListModel>(catalogue);
    if (state)
        connect(state, &AppState::liveChanged, this, &LiveSearch::onLiveChanged);
    Q_EMIT stateChanged();
    update();
}

void LiveSearch::setText(const QString& text)
{
    if (m_text == text)
        return;
    m_text = text;
    Q_EMIT textChanged();
    // Keystrokes at 0, 100 and 200 ms lead to one query at 450 ms. An emptied field needs the stop
    // as well, or the old timer would still fire.
    m_debounce->stop();
    if (text.isEmpty())
        setQuery(QString());
    else
        m_debounce->start(Debounce);
}

void LiveSearch::setQuery(const QString& query)
{
    // A letter typed and deleted again within the delay ends here, without a second search.
    if (m_query == query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
    update();
}

void LiveSearch::chooseCategory(const QString& categoryId)
{
    if (m_state)
        m_state->selectCategory(categoryId);
    clear();
}

// Recent channels and favourites (part of the ranking) change with the catalogue.
void LiveSearch::onLiveChanged()
{
    update();
}

void LiveSearch::update()
{
    if (!m_state)
        return;
    const LiveCatalog& live = m_state->live();
    const QString trimmed = m_query.trimmed();
    View view = View::NoRecent;
    QList<ChipEntry> chips;
    if (trimmed.isEmpty()) {
        const ChannelList recent = live.recentChannels();
        m_recent->setChannels(recent.first(RecentShown));
        m_channels->setChannels(ChannelList());
        view = recent.isEmpty() ? View::NoRecent : View::Recent;
    } else {
        const ChannelList found = live.search(trimmed);
        for (const Category* category : live.searchCategories(trimmed))
            chips.append({ category->id(),
                categoryChipLabel(category->parsed().prefix, category->parsed().name, category->count()),
                {} });
        m_channels->setChannels(found);
        Q_EMIT searched();
        // A query that matches a category but no channel still counts as Results.
        view = found.isEmpty() && chips.isEmpty() ? View::NoResults : View::Results;
        m_channelsTitle = channelResultsTitle(found.size(), qsizetype(MaxSearchResults));
        m_noResultsText = orvia::noResultsText(trimmed);
    }
    m_categories->setChips(std::move(chips));
    m_view = view;
    Q_EMIT resultsChanged();
}

} // namespace orvia
