#pragma once

#include "library.h"
#include "models.h"
#include "progress_entry.h"
#include "vod_sort.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <concepts>
#include <span>
#include <vector>

// What a VOD browser selection shows: the items behind a selection key
// ("__all", "__fav", "__new", "__cont" or a category id), the shortcut chips
// offered beside the category button, and the cache that spares the grid a
// recomputation on every redraw. UI thread only, like the libraries.
namespace orvia {

inline constexpr QStringView VodAllKey = u"__all";
inline constexpr QStringView VodFavoritesKey = u"__fav";
inline constexpr QStringView VodRecentKey = u"__new";
inline constexpr QStringView VodContinueKey = u"__cont";

template <class Item>
concept VodItem = std::same_as<Item, Movie> || std::same_as<Item, Series>;

// The inputs of a selection, as the VOD state holds them for one kind.
template <VodItem Item> struct VodSelectionSources {
    const Library<Item>& library;
    bool showAdult = false;
    std::span<const Item* const> favorites; // favoriteMovies/favoriteSeries: set order, found ids only
    std::span<const Item* const> recent; // recentMovies(200)/recentSeries(200), newest first
    std::span<const ProgressEntry> continueWatching; // most recent first
    VodSortMode sort = VodSortMode::ListOrder;
};

// The library items the continue-watching entries stand for, in entry order:
// a movie by the entry's key, a series by the entry's series id. Entries that
// name no item of the library are left out.
template <VodItem Item>
std::vector<const Item*> continueWatchingItems(
    const Library<Item>& library, std::span<const ProgressEntry> entries)
{
    std::vector<const Item*> items;
    for (const ProgressEntry& entry : entries) {
        const Item* item = nullptr;
        if constexpr (std::same_as<Item, Movie>) {
            item = library.byId(QStringView(entry.key));
        } else {
            if (entry.seriesId)
                item = library.byId(ItemKey { 's', *entry.seriesId });
        }
        if (item)
            items.push_back(item);
    }
    return items;
}

// The items of a selection. "__all": the visible items, sorted; "__fav",
// "__new", "__cont": those lists as they come; a category id: its items,
// none while the category is hidden, sorted.
template <VodItem Item>
std::vector<const Item*> vodSelectionItems(const QString& key, const VodSelectionSources<Item>& sources)
{
    const Library<Item>& library = sources.library;
    if (key == VodAllKey)
        return sortedVod(std::span<const Item* const>(library.all(sources.showAdult)), sources.sort);
    if (key == VodFavoritesKey)
        return std::vector<const Item*>(sources.favorites.begin(), sources.favorites.end());
    if (key == VodRecentKey)
        return std::vector<const Item*>(sources.recent.begin(), sources.recent.end());
    if (key == VodContinueKey)
        return continueWatchingItems(library, sources.continueWatching);
    if (library.isHidden(key))
        return {};
    return sortedVod(library.inCategory(key), sources.sort);
}

// Whether the continue-watching entries hold one of this kind: a movie entry
// has no series id, an episode entry has one.
bool continuesKind(VodKind kind, std::span<const ProgressEntry> entries);

// The shortcut chips in their order ("__cont", "__fav", "__new"), each when
// its list has something and never the selected key.
QStringList vodShortcutKeys(const QString& selected, bool continues, bool hasFavorites, bool hasRecent);

// The cache signature: key, sort mode, the kind's hidden categories, the
// adult flag ("true"/"false") and its favourites. The sets go in whole, not
// as counts: hiding one category and showing another between two redraws
// keeps the counts and must still compute the list anew.
QString vodSelectionSignature(const QString& key, const QString& sortMode, const QSet<QString>& hidden,
    bool showAdult, const QStringList& favorites);

// The grid's last computed list, reused while the library's catalogue and the
// signature stay the same. "__cont" is computed afresh every time. The cache
// keeps the catalogue it was computed from alive, so its item pointers never
// dangle and a new catalogue never matches an old one's address.
template <VodItem Item> class VodSelectionCache {
public:
    const std::vector<const Item*>& itemsFor(
        const QString& key, const QString& signature, const VodSelectionSources<Item>& sources)
    {
        const Catalog<Item>& catalog = sources.library.catalog();
        const bool reusable = key != VodContinueKey;
        if (!(reusable && m_filled && &m_catalog.data() == &catalog.data() && m_signature == signature)) {
            m_items = vodSelectionItems(key, sources);
            m_catalog = catalog;
            m_signature = reusable ? signature : QString();
            m_filled = reusable;
        }
        return m_items;
    }
    // After a new sort mode.
    void clear()
    {
        m_items.clear();
        m_catalog = Catalog<Item>();
        m_signature.clear();
        m_filled = false;
    }

private:
    Catalog<Item> m_catalog;
    QString m_signature;
    std::vector<const Item*> m_items;
    bool m_filled = false;
};

} // namespace orvia
