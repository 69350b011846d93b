/*
 * Derives the chips, header texts and button states around the channel list from AppState. Its
 * liveChanged and prefsChanged signals both lead to refresh(), which rebuilds the chips and emits
 * changed(); the getters then compute their values afresh on each read. The two actions write to
 * AppState and report with a toast text. Without a state the getters fall back to empty or zero
 * values.
 */
#include "state/live_selection.h"

#include "core/live_labels.h"
#include "core/logging.h"
#include "services/detached.h"
#include "state/app_state.h"

namespace orvia {

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype RecentCategoryChips = 4;

} // namespace

// Collects the candidates in display order first and drops the selected one at the end. The limit
// on categories applies before that: with five recent categories and the second one selected,
// three category chips remain and the fifth does not move up.
QList<ChipEntry> quickChips(const QuickChipInput& input)
{
    QList<ChipEntry> candidates;
    if (input.hasFavorites)
        candidates.append({ LiveCatalog::FavoritesId, u"Favoriler"_s, u"star"_s });
    if (input.hasRecentChannels)
        candidates.append({ LiveCatalog::RecentId, u"Son izlenenler"_s, u"history"_s });
    if (input.hasNewChannels)
        candidates.append({ LiveCatalog::NewId, u"Yeni eklenenler"_s, u"fiber_new"_s });
    for (qsizetype i = 0; i < std::min(RecentCategoryChips, input.recentCategories.size()); ++i)
        candidates.append({ input.recentCategories.at(i).first, input.recentCategories.at(i).second, {} });
    QList<ChipEntry> chips;
    for (const ChipEntry& chip : candidates)
        if (chip.id != input.selectedId)
            chips.append(chip);
    return chips;
}

LiveSelection::LiveSelection(QObject* parent)
    : QObject(parent)
    , m_quickChips(std::make_unique<ChipListModel>())
{
}

LiveSelection::~LiveSelection() = default;

void LiveSelection::setState(AppState* state)
{
    if (m_state == state)
        return;
    // The connections to the old state go first, or its changes would keep refreshing this object.
    if (m_state)
        disconnect(m_state, nullptr, this, nullptr);
    m_state = state;
    if (state) {
        connect(state, &AppState::liveChanged, this, &LiveSelection::refresh);
        // The sort order is a preference, so its texts need this signal besides the catalogue's.
        connect(state, &AppState::prefsChanged, this, &LiveSelection::refresh);
    }
    Q_EMIT stateChanged();
    refresh();
}

void LiveSelection::refresh()
{
    if (m_state) {
        const LiveCatalog& live = m_state->live();
        QuickChipInput input { .hasFavorites = !live.favoriteIds().isEmpty(),
            .hasRecentChannels = !live.recentChannelIds().isEmpty(),
            .hasNewChannels = live.hasNewChannels(),
            .recentCategories = {},
            .selectedId = live.categoryId() };
        for (const Category* category : live.recentCategories())
            input.recentCategories.append({ category->id(), category->parsed().name });
        m_quickChips->setChips(quickChips(input));
    } else {
        m_quickChips->setChips({});
    }
    // Emitted without a state as well, so that bindings drop the old selection's texts.
    Q_EMIT changed();
}

QString LiveSelection::categoryId() const
{
    return m_state ? m_state->categoryId() : QString();
}

QString LiveSelection::label() const
{
    return m_state ? m_state->selectionLabel() : QString();
}

int LiveSelection::count() const
{
    return m_state ? m_state->shownChannels()->count() : 0;
}

QString LiveSelection::listTitle() const
{
    // For a label "Spor" with 12 channels this gives "Spor · 12"; without a state it gives " · 0".
    return label() + u" · "_s + QString::number(count());
}

QString LiveSelection::recentSummary() const
{
    return u"Son izlediğin "_s + QString::number(count()) + u" kanal"_s;
}

bool LiveSelection::canClearRecents() const
{
    return m_state && categoryId() == LiveCatalog::RecentId && !m_state->live().recentChannelIds().isEmpty();
}

bool LiveSelection::headerSorts() const
{
    // Once the recent list is empty there is nothing to clear, so the sort button comes back
    // there; the new channels go without it in either case.
    return !canClearRecents() && categoryId() != LiveCatalog::NewId;
}

bool LiveSelection::sortedAz() const
{
    return m_state && m_state->liveSort() == u"az"_s;
}

QString LiveSelection::sortTooltip() const
{
    return u"Sıralama · "_s + liveSortLabel(m_state ? m_state->liveSort() : QString());
}

// Tells by the selected id alone which empty message fits and does not check the count, so the
// answer has a meaning only while the list is empty.
LiveSelection::EmptyKind LiveSelection::emptyKind() const
{
    const QString id = categoryId();
    if (id == LiveCatalog::FavoritesId)
        return EmptyKind::NoFavorites;
    if (id == LiveCatalog::RecentId)
        return EmptyKind::NoRecent;
    return EmptyKind::EmptyCategory;
}

void LiveSelection::toggleSort()
{
    if (!m_state)
        return;
    // Fixed before the task starts and captured below, so the toast names the order that was
    // stored even if the sort changes again meanwhile.
    const QString value = nextLiveSort(m_state->liveSort());
    startDetached(this, m_state->setLiveSort(value), lcPrefs, u"storing the live sort order"_s,
        [this, value] { Q_EMIT sorted(u"Sıralama: "_s + liveSortLabel(value)); });
}

void LiveSelection::clearRecents()
{
    if (!m_state)
        return;
    m_state->clearRecentChannels();
    Q_EMIT recentsCleared(u"Son izlenenler temizlendi"_s);
}

} // namespace orvia
