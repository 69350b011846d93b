#pragma once

#include "models.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvia {

inline constexpr std::size_t MaxSearchResults = 300;
inline constexpr std::size_t MaxCategoryResults = 12;

template <LibraryItem Item> struct SearchHit {
    const Item* item = nullptr;
    int score = 0; // lower is better; favourites are one lower
};

// The favourite ids handed to the ranking. Ids that are not in the canonical
// form ("m12", "s7") cannot name an item and are left out.
class FavoriteKeys {
public:
    FavoriteKeys() = default;
    FavoriteKeys(QSet<ItemKey> keys)
        : m_keys(std::move(keys))
    {
    }
    FavoriteKeys(const QSet<QString>& ids);
    FavoriteKeys(const QStringList& ids);

    bool isEmpty() const { return m_keys.isEmpty(); }
    bool contains(ItemKey key) const { return m_keys.contains(key); }

private:
    QSet<ItemKey> m_keys;
};

// A folded search query and the text rules of the ranking. Its word views
// point into its own folded text, so it is neither copied nor moved.
class SearchQuery {
public:
    explicit SearchQuery(QStringView query);
    SearchQuery(const SearchQuery&) = delete;
    SearchQuery& operator=(const SearchQuery&) = delete;

    bool isEmpty() const { return m_folded.empty(); }
    std::string_view folded() const { return m_folded; }
    std::span<const std::string_view> words() const { return m_words; }
    // The query read as an integer (it consists of digits only).
    std::optional<qint64> number() const { return m_number; }

    // 1: key equals the query; 2: key begins with it; 3: every word begins a
    // word of the key; 4: every word occurs in the key; -1: no result.
    int scoreKey(std::string_view key) const
    {
        // Most keys fail here; the longest word is the rarest to occur.
        for (std::string_view word : m_longestFirst)
            if (key.find(word) == std::string_view::npos)
                return -1;
        if (key.size() >= m_folded.size() && key.compare(0, m_folded.size(), m_folded) == 0)
            return key.size() == m_folded.size() ? 1 : 2;
        for (std::string_view word : m_words)
            if (!beginsWordOf(key, word))
                return 4;
        return 3;
    }

    // Whether `word` occurs in `key` at its start or right after a space.
    static bool beginsWordOf(std::string_view key, std::string_view word);

private:
    std::string m_folded;
    std::vector<std::string_view> m_words;
    std::vector<std::string_view> m_longestFirst;
    std::optional<qint64> m_number;
};

namespace detail {

struct RankedHit {
    const void* item;
    qint64 number;
    int score;
    int length; // displayName in UTF-16 code units; filled only for kept hits
};

// The worst score that can still reach the first `limit` places.
int scoreCutoff(std::span<const RankedHit> hits, std::size_t limit);
// Sorts by score, length and number and keeps the first `limit`.
void orderHits(std::vector<RankedHit>& hits, std::size_t limit);
// Invalid sequences count as one U+FFFD, like everywhere else in the core.
int utf16Length(std::string_view text);

// Open-addressing index from ItemKey to an item position, for catalogues of
// hundreds of thousands of items. A slot holds the position and a fingerprint
// of the key's hash, so probing past other keys never touches their items.
class ItemKeyIndex {
public:
    template <class KeyOf> void build(std::size_t count, KeyOf keyOf);
    template <class KeyOf> std::optional<std::uint32_t> find(ItemKey key, KeyOf keyOf) const;

private:
    static std::uint64_t hashOf(ItemKey key)
    {
        std::uint64_t x = std::uint64_t(key.number) ^ (std::uint64_t(std::uint8_t(key.kind)) << 56);
        x ^= x >> 30;
        x *= 0xbf58476d1ce4e5b9ULL;
        x ^= x >> 27;
        x *= 0x94d049bb133111ebULL;
        x ^= x >> 31;
        return x;
    }
    // High half: fingerprint; low half: position + 1 (0 is an empty slot).
    static std::uint64_t entryOf(std::uint64_t hash, std::size_t position)
    {
        return (hash & 0xFFFFFFFF00000000ULL) | std::uint64_t(position + 1);
    }
    static bool sameFingerprint(std::uint64_t entry, std::uint64_t hash) { return (entry ^ hash) >> 32 == 0; }
    static std::size_t positionOf(std::uint64_t entry) { return std::size_t(std::uint32_t(entry)) - 1; }

    std::vector<std::uint64_t> m_slots;
    std::size_t m_mask = 0;
};

template <class KeyOf> void ItemKeyIndex::build(std::size_t count, KeyOf keyOf)
{
    std::size_t capacity = 8;
    while (capacity < count + count / 2)
        capacity *= 2;
    m_slots.assign(capacity, 0);
    m_mask = capacity - 1;
    for (std::size_t i = 0; i < count; ++i) {
        const ItemKey key = keyOf(i);
        const std::uint64_t hash = hashOf(key);
        for (std::size_t slot = std::size_t(hash) & m_mask;; slot = (slot + 1) & m_mask) {
            std::uint64_t& entry = m_slots[slot];
            // A later duplicate takes the place of the earlier one.
            if (entry == 0 || (sameFingerprint(entry, hash) && keyOf(positionOf(entry)) == key)) {
                entry = entryOf(hash, i);
                break;
            }
        }
    }
}

template <class KeyOf> std::optional<std::uint32_t> ItemKeyIndex::find(ItemKey key, KeyOf keyOf) const
{
    if (m_slots.empty())
        return std::nullopt;
    const std::uint64_t hash = hashOf(key);
    for (std::size_t slot = std::size_t(hash) & m_mask;; slot = (slot + 1) & m_mask) {
        const std::uint64_t entry = m_slots[slot];
        if (entry == 0)
            return std::nullopt;
        if (sameFingerprint(entry, hash) && keyOf(positionOf(entry)) == key)
            return std::uint32_t(positionOf(entry));
    }
}

} // namespace detail

// Search ranking shared by the live and the VOD search: at most 300 hits,
// best first. Keys must be derived already or are derived on first read.
template <LibraryItem Item>
std::vector<SearchHit<Item>> rankSearch(
    std::span<const Item* const> items, QStringView query, const FavoriteKeys& favoriteIds = {})
{
    const SearchQuery q(query);
    if (q.isEmpty())
        return {};
    const std::optional<qint64> number = q.number();
    std::vector<detail::RankedHit> hits;
    for (const Item* item : items) {
        int score = 0;
        if (!(number && item->number() == *number)) {
            score = q.scoreKey(item->searchKey().view());
            if (score < 0)
                continue;
        }
        hits.push_back({ item, item->number(), score, 0 });
    }
    if (!favoriteIds.isEmpty())
        for (detail::RankedHit& hit : hits)
            if (favoriteIds.contains(static_cast<const Item*>(hit.item)->key()))
                --hit.score;

    // Display lengths are needed only for the hits that can make the cut.
    const int cutoff = detail::scoreCutoff(hits, MaxSearchResults);
    std::erase_if(hits, [cutoff](const detail::RankedHit& hit) { return hit.score > cutoff; });
    for (detail::RankedHit& hit : hits)
        hit.length = detail::utf16Length(static_cast<const Item*>(hit.item)->displayName().view());
    detail::orderHits(hits, MaxSearchResults);

    std::vector<SearchHit<Item>> result;
    result.reserve(hits.size());
    for (const detail::RankedHit& hit : hits)
        result.push_back({ static_cast<const Item*>(hit.item), hit.score });
    return result;
}

template <LibraryItem Item>
std::vector<SearchHit<Item>> rankSearch(
    const std::vector<const Item*>& items, QStringView query, const FavoriteKeys& favoriteIds = {})
{
    return rankSearch(std::span<const Item* const>(items), query, favoriteIds);
}

// Categories that share a group text (a prefix such as "TR", or "Diğer").
struct CategoryGroup {
    QString key;
    std::vector<const Category*> categories;
};

// Categories of `candidates` for which every word of the folded query begins
// a word of the category's displayKey; most items first, at most 12.
std::vector<const Category*> searchCategoryList(
    std::span<const Category* const> candidates, QStringView query);
// Groups categories by prefix, in first-seen order; see Library::grouped.
std::vector<CategoryGroup> groupCategories(std::span<const Category* const> categories);

// One catalogue (movies, series or channels) with its indexes and filters.
// Items are handed out as pointers into the wrapped catalogue, which the
// library keeps alive; they stay valid for the life of the catalogue data.
// Not thread-safe: used from the thread that owns it (derived members and the
// cache of all() are filled on first read).
template <LibraryItem Item> class Library {
public:
    Library()
        : Library(Catalog<Item>())
    {
    }
    explicit Library(Catalog<Item> catalog);

    const Catalog<Item>& catalog() const { return m_catalog; }

    // Catalogue order, without hidden and (unless showAdult) adult ones.
    std::vector<const Category*> categories(bool showAdult) const;
    // Catalogue order, hidden ones included; adult ones only with showAdult.
    std::vector<const Category*> allCategories(bool showAdult) const;
    // Categories by prefix ("Diğer" without one), in first-seen order. When
    // only one group results, it comes under the empty key: no grouping applies.
    std::vector<CategoryGroup> grouped(bool showAdult) const
    {
        return groupCategories(categories(showAdult));
    }

    bool visible(const Item& item, bool showAdult) const;
    // Visible items in catalogue order. Computed once per flag; the reference
    // stays valid until the next setHidden.
    const std::vector<const Item*>& all(bool showAdult) const;

    void setHidden(QSet<QString> categoryIds);
    bool isHidden(const QString& categoryId) const { return m_hidden.contains(categoryId); }

    // Items of a category in catalogue order, hidden or not; empty when unknown.
    std::span<const Item* const> inCategory(std::string_view categoryId) const;
    std::span<const Item* const> inCategory(const QString& categoryId) const
    {
        const QByteArray utf8 = categoryId.toUtf8();
        return inCategory(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    }

    const Item* byId(ItemKey id) const;
    const Item* byId(QStringView id) const
    {
        const std::optional<ItemKey> key = ItemKey::fromString(id);
        return key ? byId(*key) : nullptr;
    }
    const Category* category(const QString& categoryId) const { return m_categoriesById.value(categoryId); }

    bool isEmpty() const { return m_catalog.items().empty(); }
    qsizetype length() const { return qsizetype(m_catalog.items().size()); }

    std::vector<SearchHit<Item>> search(
        QStringView query, bool showAdult, const FavoriteKeys& favoriteIds = {}) const
    {
        return rankSearch(std::span<const Item* const>(all(showAdult)), query, favoriteIds);
    }
    std::vector<const Category*> searchCategories(QStringView query, bool showAdult) const
    {
        return searchCategoryList(categories(showAdult), query);
    }

private:
    // Items that share a categoryId, whether or not the catalogue lists it.
    struct Group {
        QString id;
        const Category* category = nullptr; // the last listed category of that id
        bool hidden = false;
        bool visible(bool showAdult) const
        {
            return !hidden && (showAdult || !category || !category->isAdult());
        }
    };
    static constexpr std::uint32_t NoGroup = 0xFFFFFFFF;
    std::uint32_t groupOf(const Item& item) const;

    Catalog<Item> m_catalog;
    QHash<QString, const Category*> m_categoriesById;
    detail::ItemKeyIndex m_itemsById;
    // Keys view the items' categoryId texts, owned by the catalogue.
    std::unordered_map<std::string_view, std::uint32_t> m_groupIndex;
    std::vector<Group> m_groups;
    std::vector<std::uint32_t> m_itemGroup; // group of each item, by position
    // byCategory: the items of group g are m_byCategory[m_groupStart[g] .. m_groupStart[g + 1]).
    std::vector<std::uint32_t> m_groupStart;
    std::vector<const Item*> m_byCategory;
    QSet<QString> m_hidden;
    mutable std::array<std::optional<std::vector<const Item*>>, 2> m_allCache;
};

template <LibraryItem Item>
Library<Item>::Library(Catalog<Item> catalog)
    : m_catalog(std::move(catalog))
{
    for (const Category& category : m_catalog.categories())
        m_categoriesById.insert(category.id(), &category);

    const std::vector<Item>& items = m_catalog.items();
    m_itemsById.build(items.size(), [&items](std::size_t i) { return items[i].key(); });

    // Neighbouring items mostly share a category: compare with the last one
    // before asking the hash.
    m_itemGroup.resize(items.size());
    std::string_view lastId;
    std::uint32_t lastGroup = NoGroup;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string_view id = items[i].categoryId().view();
        if (lastGroup == NoGroup || id != lastId) {
            const auto [it, inserted] = m_groupIndex.try_emplace(id, std::uint32_t(m_groups.size()));
            if (inserted) {
                const QString groupId = QString::fromUtf8(id.data(), qsizetype(id.size()));
                m_groups.push_back({ groupId, m_categoriesById.value(groupId), false });
            }
            lastId = id;
            lastGroup = it->second;
        }
        m_itemGroup[i] = lastGroup;
    }

    m_groupStart.assign(m_groups.size() + 1, 0);
    for (std::uint32_t group : m_itemGroup)
        ++m_groupStart[group + 1];
    for (std::size_t g = 1; g < m_groupStart.size(); ++g)
        m_groupStart[g] += m_groupStart[g - 1];
    m_byCategory.resize(items.size());
    std::vector<std::uint32_t> fill(m_groupStart.begin(), m_groupStart.end() - 1);
    for (std::size_t i = 0; i < items.size(); ++i)
        m_byCategory[fill[m_itemGroup[i]]++] = &items[i];
}

template <LibraryItem Item> std::vector<const Category*> Library<Item>::categories(bool showAdult) const
{
    std::vector<const Category*> result;
    for (const Category& category : m_catalog.categories())
        if (!m_hidden.contains(category.id()) && (showAdult || !category.isAdult()))
            result.push_back(&category);
    return result;
}

template <LibraryItem Item> std::vector<const Category*> Library<Item>::allCategories(bool showAdult) const
{
    std::vector<const Category*> result;
    for (const Category& category : m_catalog.categories())
        if (showAdult || !category.isAdult())
            result.push_back(&category);
    return result;
}

template <LibraryItem Item> std::uint32_t Library<Item>::groupOf(const Item& item) const
{
    const std::vector<Item>& items = m_catalog.items();
    if (!items.empty() && &item >= items.data() && &item < items.data() + items.size())
        return m_itemGroup[std::size_t(&item - items.data())];
    const auto it = m_groupIndex.find(item.categoryId().view());
    return it == m_groupIndex.end() ? NoGroup : it->second;
}

template <LibraryItem Item> bool Library<Item>::visible(const Item& item, bool showAdult) const
{
    const std::uint32_t group = groupOf(item);
    if (group != NoGroup)
        return m_groups[group].visible(showAdult);
    // An item from elsewhere whose category no item of this catalogue uses.
    const QString id = item.categoryId().toQString();
    if (m_hidden.contains(id))
        return false;
    const Category* listed = m_categoriesById.value(id);
    return showAdult || !listed || !listed->isAdult();
}

template <LibraryItem Item> const std::vector<const Item*>& Library<Item>::all(bool showAdult) const
{
    std::optional<std::vector<const Item*>>& cached = m_allCache[showAdult ? 1 : 0];
    if (!cached) {
        std::vector<char> groupVisible(m_groups.size());
        std::size_t count = 0;
        for (std::size_t g = 0; g < m_groups.size(); ++g) {
            groupVisible[g] = m_groups[g].visible(showAdult);
            if (groupVisible[g])
                count += m_groupStart[g + 1] - m_groupStart[g];
        }
        std::vector<const Item*> visibleItems;
        visibleItems.reserve(count);
        const std::vector<Item>& items = m_catalog.items();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (groupVisible[m_itemGroup[i]])
                visibleItems.push_back(&items[i]);
        cached = std::move(visibleItems);
    }
    return *cached;
}

template <LibraryItem Item> void Library<Item>::setHidden(QSet<QString> categoryIds)
{
    m_hidden = std::move(categoryIds);
    for (Group& group : m_groups)
        group.hidden = m_hidden.contains(group.id);
    m_allCache = {};
}

template <LibraryItem Item>
std::span<const Item* const> Library<Item>::inCategory(std::string_view categoryId) const
{
    const auto it = m_groupIndex.find(categoryId);
    if (it == m_groupIndex.end())
        return {};
    const std::uint32_t group = it->second;
    return std::span<const Item* const>(
        m_byCategory.data() + m_groupStart[group], m_groupStart[group + 1] - m_groupStart[group]);
}

template <LibraryItem Item> const Item* Library<Item>::byId(ItemKey id) const
{
    const std::vector<Item>& items = m_catalog.items();
    const std::optional<std::uint32_t> position
        = m_itemsById.find(id, [&items](std::size_t i) { return items[i].key(); });
    return position ? &items[*position] : nullptr;
}

extern template class Library<Channel>;
extern template class Library<Movie>;
extern template class Library<Series>;

} // namespace orvia
