/*
 * Turns the movie or series library into what one browser screen shows. A new kind, selection or
 * query, or a notice from either state object, leads to rebuild(), which settles the body and its
 * message, then lets rebuildKind() fill the grid and the chips and rebuildSearch() fill the
 * results, and ends with rebuilt(). Nothing is computed until both state objects are set. Typed
 * text reaches the query through a timer, and user actions such as favourites or sorting go to the
 * state objects. The grid makes its posters on demand through a source that calls back into the
 * flow.
 */
#include "state/vod_browser_flow.h"

#include "core/live_labels.h"
#include "core/logging.h"
#include "core/vod_grid.h"
#include "core/vod_labels.h"
#include "core/vod_sort.h"
#include "services/detached.h"
#include "state/app_state.h"
#include "state/library_sheet_flow.h"
#include "state/vod_state.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace orvia {

namespace {

// These overloads let posterOf() stay one template: the item's type picks the poster kind, and
// below it the image, a movie's poster or a series' cover.
PosterKind posterKindOf(const Movie&)
{
    return PosterKind::Movie;
}
PosterKind posterKindOf(const Series&)
{
    return PosterKind::Series;
}
QString imageOf(const Movie& movie)
{
    return movie.poster().toQString().trimmed();
}
QString imageOf(const Series& series)
{
    return series.cover().toQString().trimmed();
}

// Ids that don't parse as an item key are dropped, and repeated ones collapse in the set.
FavoriteKeys favoriteKeysOf(const QStringList& ids)
{
    QSet<ItemKey> keys;
    for (const QString& id : ids)
        if (const std::optional<ItemKey> key = ItemKey::fromString(id))
            keys.insert(*key);
    return FavoriteKeys(std::move(keys));
}

QString chipLabelOf(const Category& category)
{
    return categoryChipLabel(category.parsed().prefix, category.parsed().name, category.count());
}

} // namespace

// The grid's rows over a selection of the library, made as the grid shows
// them: a selection can hold every movie of a list, and making all its rows
// at once took longer than a second. Keeps the catalogue its items point
// into; reads favourites and progress through the flow that owns the model.
template <VodItem Item> class VodPosterSource final : public PosterSource {
public:
    // The flow is held by reference, so a source must not outlive it. The item pointers lead into
    // the catalogue, which is why both are stored together.
    VodPosterSource(const VodBrowserFlow& flow, Catalog<Item> catalog, std::vector<const Item*> items)
        : m_flow(flow)
        , m_catalog(std::move(catalog))
        , m_items(std::move(items))
    {
    }

    std::size_t size() const override { return m_items.size(); }
    // The poster is made at the time of the call, with the favourite and progress of that moment.
    // The row isn't checked and must be below size().
    PosterEntry entry(std::size_t row) const override { return m_flow.posterOf(*m_items[row]); }
    // Compares the pointers in order, so equal items from another catalogue count as different,
    // and a movie source never equals a series source because the cast fails. Favourite and
    // progress play no part in the answer.
    bool sameItems(const PosterSource& other) const override
    {
        const auto* same = dynamic_cast<const VodPosterSource*>(&other);
        return same && same->m_items == m_items;
    }

private:
    const VodBrowserFlow& m_flow;
    Catalog<Item> m_catalog;
    std::vector<const Item*> m_items;
};

VodBrowserFlow::VodBrowserFlow(QObject* parent)
    : VodBrowserFlow(Clock::forFlows(), parent)
{
}

// A null clock falls back to the system clock, so the timer below can be made in any case.
VodBrowserFlow::VodBrowserFlow(std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock ? std::move(clock) : Clock::system())
    , m_shortcuts(std::make_unique<ChipListModel>())
    , m_items(std::make_unique<PosterListModel>())
    , m_foundCategories(std::make_unique<ChipListModel>())
    , m_foundItems(std::make_unique<PosterListModel>())
{
    // The text is read when the timer fires, so the query gets the latest text and not the one
    // that started the wait.
    m_debounce = m_clock->timer(Clock::Repeat::Once, [this] { setQuery(m_text); });
}

// The timer dies first, so a pending copy never runs into a half-destroyed flow.
VodBrowserFlow::~VodBrowserFlow()
{
    m_debounce.reset();
}

// The selection key, the search text and the remembered scroll positions carry over to the new
// kind.
void VodBrowserFlow::setKind(Kind kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    Q_EMIT kindChanged();
    rebuild();
}

void VodBrowserFlow::setAppState(AppState* app)
{
    if (m_app == app)
        return;
    // Without this the former object's signals would go on triggering rebuilds here.
    if (m_app)
        disconnect(m_app, nullptr, this, nullptr);
    m_app = app;
    if (app) {
        for (auto signal : { &AppState::activeChanged, &AppState::accountChanged, &AppState::liveChanged,
                 &AppState::prefsChanged })
            connect(app, signal, this, &VodBrowserFlow::rebuild);
    }
    Q_EMIT sourcesChanged();
    rebuild();
}

void VodBrowserFlow::setVodState(VodState* vod)
{
    if (m_vod == vod)
        return;
    if (m_vod)
        disconnect(m_vod, nullptr, this, nullptr);
    m_vod = vod;
    // Favourites and progress come from the state object, so rows made with the former one must go
    // even if the new key string happens to be equal.
    m_rowsMadeFrom.clear();
    if (vod) {
        // Only marks the grid's rows as stale. The next rebuild makes them anew even when
        // selection and signature are the same, since progress isn't part of the signature.
        connect(vod, &VodState::progressChanged, this, [this] { m_progressChanged = true; });
        connect(vod, &VodState::changed, this, &VodBrowserFlow::rebuild);
    }
    Q_EMIT sourcesChanged();
    rebuild();
}

void VodBrowserFlow::setText(const QString& text)
{
    if (m_text == text)
        return;
    // searching() reads the text, so its old value is taken before the assignment. Without focus,
    // going from "" to "a" announces a change, while "a" to "ab" doesn't.
    const bool wasSearching = searching();
    m_text = text;
    Q_EMIT textChanged();
    if (wasSearching != searching())
        Q_EMIT searchingChanged();
    // Each keystroke restarts the wait, so a quick "a", "ab", "abc" gives one query, "abc". An
    // emptied field skips the wait and clears the results at once.
    m_debounce->stop();
    if (text.isEmpty())
        setQuery(QString());
    else
        m_debounce->start(Debounce);
}

// Typing a letter and deleting it again within the wait ends with the same query, so no rebuild
// follows.
void VodBrowserFlow::setQuery(const QString& query)
{
    if (m_query == query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
    rebuild();
}

void VodBrowserFlow::setSearchFocused(bool focused)
{
    if (m_searchFocused == focused)
        return;
    const bool wasSearching = searching();
    m_searchFocused = focused;
    if (wasSearching != searching())
        Q_EMIT searchingChanged();
}

// An empty key is ignored, so a selection is in place at all times. It starts as the key for the
// whole library.
void VodBrowserFlow::select(const QString& key)
{
    if (key.isEmpty() || m_selectionKey == key)
        return;
    m_selectionKey = key;
    Q_EMIT selectionChanged();
    rebuild();
}

// The selection changes first, so the grid already holds the category when the search text goes.
// If a query was active, clearing it causes a second rebuild.
void VodBrowserFlow::chooseCategory(const QString& categoryId)
{
    select(categoryId);
    clearSearch();
}

QString VodBrowserFlow::title() const
{
    return vodTitle(vodKind());
}

QString VodBrowserFlow::emptySelectionText() const
{
    return vodEmptySelectionText(m_selectionKey);
}

// Without an application state, or with nothing stored, the mode reads "default".
QString VodBrowserFlow::sortMode() const
{
    const QString value = m_app ? m_app->vodSort() : QString();
    return value.isEmpty() ? u"default"_s : value;
}

QString VodBrowserFlow::sortTooltip() const
{
    return vodSortTooltip(sortMode());
}

QStringList VodBrowserFlow::sortValues() const
{
    QStringList values;
    for (const VodSortChoice& choice : vodSortChoices())
        values.append(choice.value);
    return values;
}

QString VodBrowserFlow::sortLabel(const QString& value) const
{
    return vodSortLabel(value);
}

void VodBrowserFlow::setSort(const QString& value)
{
    startDetached(this, applySort(value), lcPrefs, u"Storing the VOD sort order"_s);
}

// The value is taken by copy because the coroutine can go on after the caller's string is gone.
// The flow itself may be destroyed while the order is being stored, so no member is touched after
// the wait until self is checked. Without an application state it ends without sorted().
QCoro::Task<> VodBrowserFlow::applySort(QString value)
{
    QPointer<VodBrowserFlow> self(this);
    QPointer<AppState> app = m_app;
    if (!app)
        co_return;
    co_await app->setVodSort(value);
    if (!self)
        co_return;
    // Storing the order announced it, and the rebuild that followed sorted
    // the grid anew (the cache's signature holds the order), so the cache
    // is not dropped here: that would sort every item a second time.
    rebuild();
    Q_EMIT sorted();
}

bool VodBrowserFlow::showAdult() const
{
    return m_app && m_app->showAdult();
}

// NaN stands for "no position yet", which keeps it apart from a real 0 at the top of the grid.
double VodBrowserFlow::rememberedScroll() const
{
    return m_scrollPositions.value(m_selectionKey, std::numeric_limits<double>::quiet_NaN());
}

int VodBrowserFlow::gridColumns(double width) const
{
    return vodGridColumns(width);
}

double VodBrowserFlow::gridCellWidth(double width, int columns) const
{
    return vodGridCellWidth(width, columns);
}

void VodBrowserFlow::retry()
{
    if (m_vod)
        m_vod->reload();
}

// A movie has its progress under its own id. For a series the item id is first turned into the
// series id, and the answer is the last entry of that series. An unknown series or missing
// progress gives nothing.
std::optional<ProgressEntry> VodBrowserFlow::entryOf(const QString& itemId) const
{
    if (!m_vod)
        return std::nullopt;
    if (m_kind == Kind::Movies)
        return m_vod->progressOf(itemId);
    const Series* series = m_vod->series().byId(QStringView(itemId));
    if (!series || !m_vod->progress())
        return std::nullopt;
    return m_vod->progress()->lastOfSeries(series->seriesId());
}

// An id the library doesn't know still gives a menu with that id, but with an empty title. Without
// a VOD state the id stays empty too.
VodItemMenu VodBrowserFlow::menuFor(const QString& itemId) const
{
    VodItemMenu menu;
    if (!m_vod)
        return menu;
    menu.itemId = itemId;
    if (m_kind == Kind::Movies) {
        if (const Movie* movie = m_vod->movies().byId(QStringView(itemId)))
            menu.title = movie->displayName().toQString();
    } else if (const Series* series = m_vod->series().byId(QStringView(itemId))) {
        menu.title = series->displayName().toQString();
    }
    menu.favorite = m_vod->isFavorite(itemId);
    const std::optional<ProgressEntry> entry = entryOf(itemId);
    menu.canDismiss = entry && entry->resumable() && !entry->dismissed;
    return menu;
}

QString VodBrowserFlow::toggleFavorite(const QString& itemId)
{
    if (!m_vod)
        return {};
    const QString name = menuFor(itemId).title;
    return favoriteToggledText(name, m_vod->toggleFavorite(itemId));
}

// For a series this dismisses the one entry that entryOf() finds, not all of its episodes. With no
// entry nothing is started and the text is empty.
QString VodBrowserFlow::dismissProgress(const QString& itemId)
{
    const std::optional<ProgressEntry> entry = entryOf(itemId);
    if (!m_vod || !entry)
        return {};
    startDetached(this, m_vod->dismissProgress(*entry), lcPrefs, u"Dismissing a watch progress entry"_s);
    return u"\"Devam et\"ten kaldırıldı"_s;
}

void VodBrowserFlow::fillSheet(LibrarySheetFlow* sheet) const
{
    if (!sheet || !m_vod)
        return;
    const bool adult = showAdult();
    const QString allLabel = vodSelectionLabel(vodKind(), VodAllKey.toString(), nullptr);
    const QString favLabel = vodSelectionLabel(vodKind(), VodFavoritesKey.toString(), nullptr);
    const QString newLabel = vodSelectionLabel(vodKind(), VodRecentKey.toString(), nullptr);
    const int favorites = int(m_vod->favoriteIds(vodKind()).size());
    // Generic because the movie and series libraries are different types. The adult setting
    // narrows the total and the groups, while the favourites number is simply the count of stored
    // ids.
    auto fill = [&](const auto& library, qsizetype recent) {
        const QList<SheetShortcut> shortcuts {
            { VodAllKey.toString(), allLabel, u"apps"_s, int(library.all(adult).size()) },
            { VodFavoritesKey.toString(), favLabel, u"star"_s, favorites },
            { VodRecentKey.toString(), newLabel, u"new_releases"_s, int(recent) },
        };
        sheet->show(library.grouped(adult), m_selectionKey, shortcuts);
    };
    if (m_kind == Kind::Movies)
        fill(m_vod->movies(), m_vod->recentMovies(RecentShown).size());
    else
        fill(m_vod->series(), m_vod->recentSeries(RecentShown).size());
}

// With either state object missing, the former values stay and rebuilt() isn't sent. This makes
// the order in which the two are set irrelevant: the second one triggers the first real pass.
void VodBrowserFlow::rebuild()
{
    if (!m_vod || !m_app) {
        return;
    }
    const bool movies = m_kind == Kind::Movies;
    const bool empty = movies ? m_vod->movies().isEmpty() : m_vod->series().isEmpty();
    const QString& error = movies ? m_vod->moviesError() : m_vod->seriesError();
    const std::optional<PlaylistSource>& active = m_app->active();
    const VodKindStatus status {
        .xtreamActive = active && active->type == SourceType::xtream,
        .loading = movies ? m_vod->moviesLoading() : m_vod->seriesLoading(),
        .libraryEmpty = empty,
        .hasError = !error.isEmpty(),
    };
    // Converted by number, so Body must list its values in the same order as the enum
    // vodBrowserBody() returns.
    m_body = Body(int(vodBrowserBody(status)));
    m_titleSpinner = vodTitleSpinner(status);
    m_listExpired = m_vod->listExpired();
    switch (m_body) {
    case Body::XtreamOnly:
        m_messageText = vodXtreamOnlyText(vodKind());
        break;
    case Body::Problem: {
        const std::optional<AccountInfo>& account = m_app->account();
        m_messageText = vodProblemText(error, m_listExpired, account ? account->expiresAt : std::nullopt);
        break;
    }
    case Body::EmptyLibrary:
        m_messageText = vodEmptyLibraryText(vodKind());
        break;
    // Loading and Browser have no message, and an old one must not linger.
    default:
        m_messageText.clear();
    }
    // The models are filled whatever the body is, so they also follow a library that is empty or
    // has failed.
    if (movies)
        rebuildKind(m_vod->movies());
    else
        rebuildKind(m_vod->series());
    Q_EMIT rebuilt();
}

template <VodItem Item>
VodSelectionSources<Item> VodBrowserFlow::sourcesOf(const Library<Item>& library,
    const std::vector<const Item*>& favorites, const std::vector<const Item*>& recent,
    const QList<ProgressEntry>& entries) const
{
    // The span only views the entries, so the caller has to keep that list alive and unchanged
    // while it uses the result.
    return {
        .library = library,
        .showAdult = showAdult(),
        .favorites = favorites,
        .recent = recent,
        .continueWatching = std::span<const ProgressEntry>(entries.constData(), std::size_t(entries.size())),
        .sort = vodSortMode(sortMode()),
    };
}

template <VodItem Item> void VodBrowserFlow::rebuildKind(const Library<Item>& library)
{
    constexpr bool isMovie = std::same_as<Item, Movie>;
    const VodItems<Item> favorites = [this] {
        if constexpr (isMovie)
            return m_vod->favoriteMovies();
        else
            return m_vod->favoriteSeries();
    }();
    const VodItems<Item> recent = [this] {
        if constexpr (isMovie)
            return m_vod->recentMovies(RecentShown);
        else
            return m_vod->recentSeries(RecentShown);
    }();
    const std::vector<const Item*> favoriteList(favorites.begin(), favorites.end());
    const std::vector<const Item*> recentList(recent.begin(), recent.end());
    const QList<ProgressEntry> entries = m_vod->continueWatching();
    const VodSelectionSources<Item> sources = sourcesOf(library, favoriteList, recentList, entries);

    m_searchHint = vodSearchHint(vodKind(), library.length());
    const Category* category = library.category(m_selectionKey);
    m_categoryLabel = vodSelectionLabel(vodKind(), m_selectionKey, category);

    // Everything that can change which items are shown, or their order, goes into this key:
    // selection, sort mode, hidden categories, adult setting and favourites. Toggling a star thus
    // yields a new signature under any selection, and the grid's stars are redrawn with it.
    const QString signature = vodSelectionSignature(m_selectionKey, sortMode(),
        m_vod->hiddenCategories(vodKind()), sources.showAdult, m_vod->favoriteIds(vodKind()));
    // One cache for each kind, so switching between movies and series doesn't push out the other's
    // result.
    VodSelectionCache<Item>& cache = [this]() -> VodSelectionCache<Item>& {
        if constexpr (isMovie)
            return m_movieCache;
        else
            return m_seriesCache;
    }();
    const std::vector<const Item*>& items = cache.itemsFor(m_selectionKey, signature, sources);
    m_categoryCount = int(items.size());
    // Reads like "0|address|signature" for movies and "1|..." for series. The address tells a
    // reloaded catalogue from the former one when the signature is the same.
    const QString madeFrom = QString::number(int(m_kind)) + u'|'
        + QString::number(quintptr(&library.catalog().data())) + u'|' + signature;
    // The continue-watching selection depends on progress, which the key doesn't cover, so its
    // rows are made anew on each rebuild. For the others the progress flag does this once and is
    // then cleared.
    if (m_selectionKey == VodContinueKey || m_progressChanged || madeFrom != m_rowsMadeFrom) {
        m_items->setSource(std::make_shared<VodPosterSource<Item>>(*this, library.catalog(), items));
        m_rowsMadeFrom = madeFrom;
        m_progressChanged = false;
    }

    QList<ChipEntry> chips;
    // Which chips appear depends on whether there is something to continue, a favourite or a
    // recent item, and on the current selection.
    const QStringList keys = vodShortcutKeys(m_selectionKey,
        continuesKind(vodKind(), sources.continueWatching), !favoriteList.empty(), !recentList.empty());
    for (const QString& key : keys)
        chips.append({ key, vodSelectionLabel(vodKind(), key, nullptr),
            key == VodFavoritesKey ? u"star"_s : QString() });
    m_shortcuts->setChips(std::move(chips));

    rebuildSearch(library);
}

// Runs as part of each rebuild, not just for a new query, so results also follow a change of
// favourites or the adult setting. A query of blanks alone counts as empty and shows the hint.
template <VodItem Item> void VodBrowserFlow::rebuildSearch(const Library<Item>& library)
{
    const QString trimmed = m_query.trimmed();
    QList<ChipEntry> chips;
    std::vector<const Item*> found;
    if (trimmed.isEmpty()) {
        m_searchView = SearchView::EmptyQuery;
        m_searchMessage = vodEmptyQueryHint(vodKind());
    } else {
        for (const Category* category : library.searchCategories(trimmed, showAdult()))
            chips.append({ category->id(), chipLabelOf(*category), {} });
        for (const SearchHit<Item>& hit :
            library.search(trimmed, showAdult(), favoriteKeysOf(m_vod->favoriteIds(vodKind()))))
            found.push_back(static_cast<const Item*>(hit.item));
        // Must come before the chips are moved into their model below, after which the list can no
        // longer be asked. One found category is enough for Results, even with no items.
        m_searchView = chips.isEmpty() && found.empty() ? SearchView::NoResults : SearchView::Results;
        m_searchMessage = noResultsText(trimmed);
    }
    m_foundCategories->setChips(std::move(chips));
    // Unlike the grid, the results have all their posters made here at once.
    m_foundItems->setEntries(postersOf<Item>(found));
}

template <VodItem Item>
std::vector<PosterEntry> VodBrowserFlow::postersOf(std::span<const Item* const> items) const
{
    std::vector<PosterEntry> entries;
    entries.reserve(items.size());
    for (const Item* item : items)
        entries.push_back(posterOf(*item));
    return entries;
}

// The grid's source also calls this later, outside a rebuild, when the VOD state may be gone. The
// poster then has no favourite mark and a progress of -1, the value for an item without progress.
template <VodItem Item> PosterEntry VodBrowserFlow::posterOf(const Item& item) const
{
    const QString id = item.id();
    return {
        .itemId = id,
        .kind = posterKindOf(item),
        .image = imageOf(item),
        .title = item.displayName().toQString(),
        .subtitle = posterCardSubtitle(item),
        .progress = posterProgress(entryOf(id)).value_or(-1),
        .favorite = m_vod && m_vod->isFavorite(item),
    };
}

} // namespace orvia
