/*
 * Keeps the selection, favourites, recents and hidden categories in memory over an indexed
 * catalogue, and answers the views from them. Operations change the fields first, start a
 * preference write if preferences are present, and emit changed() last. A new library, new
 * preferences, a changed hidden set or the adult switch also pass through recount(), which hands
 * the hidden ids to the library and empties the caches. Sorted lists and the newest channels are
 * built on first request and then shared with the callers.
 */
#include "state/live_catalog.h"

#include "core/logging.h"
#include "services/detached.h"
#include "services/library_prefs.h"
#include "services/worker.h"

#include <QCoroTask>

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace orvia {

using namespace Qt::StringLiterals;

namespace {

// Ascending by search key in byte order (for UTF-8 the order of code points).
// The first eight bytes of each key, read as one big-endian number, decide
// most comparisons without touching the keys again.
void sortBySearchKey(std::vector<const Channel*>& channels)
{
    // One row of the sort. key is only a view, so the text behind it must stay in place until the
    // sort ends.
    struct Entry {
        std::uint64_t head;
        std::string_view key;
        const Channel* channel;
    };
    std::vector<Entry> entries;
    entries.reserve(channels.size());
    for (const Channel* channel : channels) {
        const std::string_view key = channel->searchKey().view();
        std::uint64_t head = 0;
        // A short key is padded with zero bytes: "ab" gives 0x6162000000000000 and "abc" gives
        // 0x6162630000000000, so the shorter one sorts first. The cast to an unsigned byte keeps
        // UTF-8 bytes above 127 from being sign-extended over the bytes already packed.
        for (std::size_t i = 0; i < 8; ++i)
            head = head << 8 | (i < key.size() ? std::uint8_t(key[i]) : 0);
        entries.push_back({ head, key, channel });
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.head != b.head)
            return a.head < b.head;
        // Reached when the first eight bytes agree, as for "trt spor 1" and "trt spor 2".
        // string_view compares bytes as unsigned too, so both steps follow the same order.
        return a.key < b.key;
    });
    for (std::size_t i = 0; i < entries.size(); ++i)
        channels[i] = entries[i].channel;
}

// The first occurrence wins and the order survives: a, b, a becomes a, b. The set only answers
// whether an id was seen.
QStringList withoutDuplicates(const QStringList& ids)
{
    QStringList result;
    QSet<QString> seen;
    for (const QString& id : ids)
        if (!seen.contains(id)) {
            seen.insert(id);
            result.append(id);
        }
    return result;
}

} // namespace

QStringList ChannelList::ids() const
{
    QStringList result;
    result.reserve(size());
    for (const Channel* channel : items())
        result.append(channel->id());
    return result;
}

// Starts with a default-built library instead of null, since the accessors dereference m_library
// without a check.
LiveCatalog::LiveCatalog(QObject* parent)
    : QObject(parent)
    , m_library(std::make_unique<Library<Channel>>())
{
}

LiveCatalog::~LiveCatalog() = default;

// prefs must not be null, as it is read right after the move. From then on the views use the
// fields filled here, and the store is only written to.
void LiveCatalog::usePrefs(std::unique_ptr<LibraryPrefs> prefs)
{
    m_prefs = std::move(prefs);
    m_favoriteIds = m_prefs->favorites();
    m_recentChannelIds = m_prefs->recentChannels();
    m_recentCategoryIds = m_prefs->recentCategories();
    // Duplicates are dropped so that list and set hold the same ids; setCategoriesHidden() keeps
    // the two in step afterwards.
    m_hiddenIds = withoutDuplicates(m_prefs->hiddenCategories());
    m_hiddenSet = QSet<QString>(m_hiddenIds.begin(), m_hiddenIds.end());
    m_showAdult = m_prefs->showAdult();
    recount();
    Q_EMIT changed();
}

void LiveCatalog::setCatalog(Catalog<Channel> catalog)
{
    setLibrary(std::make_unique<Library<Channel>>(std::move(catalog)));
}

// library must not be null, because recount() uses it at once. The selected id is kept even if the
// new catalogue has no such category.
void LiveCatalog::setLibrary(std::unique_ptr<Library<Channel>> library)
{
    // Freeing the indexes of a few hundred thousand channels takes a while:
    // the old ones go on a worker (nothing here points into them any more
    // once the caches are emptied below).
    releaseOnWorker(std::exchange(m_library, std::move(library)));
    recount();
    Q_EMIT changed();
}

// Preference writes are started without waiting. The store keeps the new
// value in memory, so the list stays as the user made it for this run, and a
// later write of the same key carries it to the disk.
void LiveCatalog::write(QCoro::Task<> task)
{
    startDetached(this, std::move(task), lcPlaylist, u"playlist preferences write"_s);
}

void LiveCatalog::setSortedAz(bool az)
{
    m_sortedAz = az;
    // Lists handed out earlier share ownership of their vector, so emptying the cache leaves them
    // intact.
    m_sortedCache.clear();
    Q_EMIT changed();
}

void LiveCatalog::recount()
{
    // The library applies the hidden set to channels by category id; an id
    // that names no category of this catalogue hides nothing, because such
    // channels are always visible.
    QSet<QString> hiddenCategories;
    for (const QString& id : std::as_const(m_hiddenIds))
        if (m_library->category(id))
            hiddenCategories.insert(id);
    m_library->setHidden(std::move(hiddenCategories));
    // Must follow setHidden(), or the count would still reflect the former hidden set.
    m_visibleCount = qsizetype(m_library->all(m_showAdult).size());
    // After a library swap the cached pointers reach into the former library, and after a hidden
    // or adult change the cached "all" and newest lists were filtered under the old rules.
    m_sortedCache.clear();
    m_newChannelsCache.reset();
}

// ---- Views ------------------------------------------------------------------

bool LiveCatalog::categoryVisible(const Category& category) const
{
    // Hiding wins over the adult switch: a hidden adult category stays out even while adult
    // categories are shown.
    if (m_hiddenSet.contains(category.id()))
        return false;
    return m_showAdult || !category.isAdult();
}

bool LiveCatalog::channelVisible(const Channel& channel) const
{
    return m_library->visible(channel, m_showAdult);
}

std::vector<const Category*> LiveCatalog::visibleCategories() const
{
    return m_library->categories(m_showAdult);
}

// Walks the catalogue and not m_hiddenIds, so the result is in catalogue order and hidden ids
// without a category here drop out. Adult categories are included whatever the switch says.
std::vector<const Category*> LiveCatalog::hiddenCategories() const
{
    std::vector<const Category*> result;
    for (const Category& category : catalog().categories())
        if (m_hiddenSet.contains(category.id()))
            result.push_back(&category);
    return result;
}

ChannelList LiveCatalog::listOf(std::vector<const Channel*> channels) const
{
    return ChannelList(catalog(), std::make_shared<const std::vector<const Channel*>>(std::move(channels)));
}

// The producer runs only when its list is needed, and not on a cache hit. The key must therefore
// stand for the producer's content: the same key with another producer would return the earlier
// list.
template <class Producer> ChannelList LiveCatalog::sorted(const QString& key, Producer producer) const
{
    if (!m_sortedAz)
        return listOf(producer());
    if (const auto it = m_sortedCache.constFind(key); it != m_sortedCache.constEnd())
        return ChannelList(catalog(), *it);
    std::vector<const Channel*> channels = producer();
    sortBySearchKey(channels);
    Cached cached = std::make_shared<const std::vector<const Channel*>>(std::move(channels));
    m_sortedCache.insert(key, cached);
    return ChannelList(catalog(), std::move(cached));
}

// Favourites, recents and the newest channels keep their own order even with A to Z on; only "all"
// and real categories pass through sorted().
ChannelList LiveCatalog::visibleChannels() const
{
    if (m_categoryId == FavoritesId)
        return favoriteChannels();
    if (m_categoryId == RecentId)
        return recentChannels();
    if (m_categoryId == NewId)
        return newChannels();
    if (m_categoryId == AllId) {
        return sorted(AllId, [this] {
            const std::vector<const Channel*>& all = m_library->all(m_showAdult);
            return std::vector<const Channel*>(all.begin(), all.end());
        });
    }
    // No visibility check is made here. setCategoriesHidden() and setShowAdult() instead move the
    // selection to "all" when they hide the selected category.
    return sorted(m_categoryId, [this] {
        const std::span<const Channel* const> members = m_library->inCategory(m_categoryId);
        return std::vector<const Channel*>(members.begin(), members.end());
    });
}

ChannelList LiveCatalog::allChannels() const
{
    const Catalog<Channel>& all = catalog();
    auto items = std::make_shared<std::vector<const Channel*>>();
    items->reserve(all.items().size());
    for (const Channel& channel : all.items())
        items->push_back(&channel);
    return ChannelList(all, std::move(items));
}

// Keeps the order of the ids and skips those the catalogue does not know: 7, 99, 3 without a
// channel 99 gives 7, 3. The stored id list is not touched, so the channel returns with a
// catalogue that has it.
ChannelList LiveCatalog::byIds(const QStringList& ids) const
{
    std::vector<const Channel*> channels;
    channels.reserve(std::size_t(ids.size()));
    for (const QString& id : ids)
        if (const Channel* channel = m_library->byId(id))
            channels.push_back(channel);
    return listOf(std::move(channels));
}

ChannelList LiveCatalog::favoriteChannels() const
{
    return byIds(m_favoriteIds);
}

ChannelList LiveCatalog::recentChannels() const
{
    return byIds(m_recentChannelIds);
}

ChannelList LiveCatalog::newChannels() const
{
    // The test is for a null pointer, not for an empty list, so a catalogue without dated channels
    // is scanned once and not on every hasNewChannels().
    if (!m_newChannelsCache) {
        std::vector<const Channel*> dated;
        // Channels without a date are left out, which lets the comparison below dereference
        // added() unchecked.
        for (const Channel* channel : m_library->all(m_showAdult))
            if (channel->added())
                dated.push_back(channel);
        const auto newer = [](const Channel* a, const Channel* b) { return *a->added() > *b->added(); };
        const std::size_t kept = std::min(dated.size(), NewChannelLimit);
        // Only the kept part needs an order: of 5000 dated channels the newest 200 are sorted to
        // the front and resize() drops the rest. With 50 channels kept is 50 and all of them are
        // sorted.
        std::partial_sort(dated.begin(), dated.begin() + std::ptrdiff_t(kept), dated.end(), newer);
        dated.resize(kept);
        m_newChannelsCache = std::make_shared<const std::vector<const Channel*>>(std::move(dated));
    }
    return ChannelList(catalog(), m_newChannelsCache);
}

std::vector<const Category*> LiveCatalog::recentCategories() const
{
    std::vector<const Category*> result;
    // Visibility is checked on reading, so a recent category that is hidden now comes back in its
    // place once it is shown again.
    for (const QString& id : m_recentCategoryIds)
        if (const Category* category = categoryById(id); category && categoryVisible(*category))
            result.push_back(category);
    return result;
}

std::vector<CategoryGroup> LiveCatalog::groupedCategories() const
{
    return groupCategories(visibleCategories());
}

QString LiveCatalog::selectionLabel() const
{
    if (m_categoryId == AllId)
        return u"Tüm kanallar"_s;
    if (m_categoryId == FavoritesId)
        return u"Favoriler"_s;
    if (m_categoryId == RecentId)
        return u"Son izlenenler"_s;
    if (m_categoryId == NewId)
        return u"Yeni eklenenler"_s;
    const Category* category = categoryById(m_categoryId);
    if (!category)
        return u"Kategori"_s;
    const ParsedName& parsed = category->parsed();
    // A prefix "TR" with the name "Spor" gives "TR · Spor"; a missing or empty prefix leaves the
    // bare name without the separator.
    if (parsed.prefix && !parsed.prefix->isEmpty())
        return *parsed.prefix + u" · "_s + parsed.name;
    return parsed.name;
}

// Covers the visible channels of the whole catalogue, whatever category is selected, and keeps the
// order of rankSearch() even with A to Z on.
ChannelList LiveCatalog::search(QStringView query) const
{
    const std::vector<SearchHit<Channel>> hits
        = rankSearch(m_library->all(m_showAdult), query, FavoriteKeys(m_favoriteIds));
    std::vector<const Channel*> channels;
    channels.reserve(hits.size());
    for (const SearchHit<Channel>& hit : hits)
        channels.push_back(hit.item);
    return listOf(std::move(channels));
}

std::vector<const Category*> LiveCatalog::searchCategories(QStringView query) const
{
    // A query of digits only is a channel number being typed.
    const SearchQuery folded(query);
    if (folded.isEmpty() || folded.number())
        return {};
    return searchCategoryList(visibleCategories(), query);
}

// ---- Operations -------------------------------------------------------------

void LiveCatalog::selectCategory(const QString& id)
{
    m_categoryId = id;
    // Pseudo-categories are not recorded as recent. Other ids are recorded without a lookup, since
    // recentCategories() drops those that lead to no category.
    if (!isSpecialId(id)) {
        m_recentCategoryIds = pushFront(m_recentCategoryIds, id, LibraryPrefs::RecentCategoryLimit);
        if (m_prefs)
            write(m_prefs->pushRecentCategory(id));
    }
    Q_EMIT changed();
}

void LiveCatalog::resetSelection()
{
    m_categoryId = AllId;
    Q_EMIT changed();
}

void LiveCatalog::rememberChannel(const QString& channelId)
{
    m_recentChannelIds = pushFront(m_recentChannelIds, channelId, LibraryPrefs::RecentChannelLimit);
    if (m_prefs)
        write(m_prefs->pushRecentChannel(channelId));
    Q_EMIT changed();
}

bool LiveCatalog::toggleFavorite(const QString& channelId)
{
    // New favourites go to the end, so the list keeps the order of adding. usePrefs() takes the
    // list as stored, so removeAll() also clears an id that occurs twice; one left over would keep
    // the channel a favourite.
    const bool favorite = !m_favoriteIds.contains(channelId);
    if (favorite)
        m_favoriteIds.append(channelId);
    else
        m_favoriteIds.removeAll(channelId);
    if (m_prefs)
        write(m_prefs->setFavorites(m_favoriteIds));
    Q_EMIT changed();
    return favorite;
}

void LiveCatalog::clearRecentChannels()
{
    m_recentChannelIds.clear();
    if (m_prefs)
        write(m_prefs->setRecentChannels(m_recentChannelIds));
    Q_EMIT changed();
}

void LiveCatalog::removeRecentChannel(const QString& channelId)
{
    m_recentChannelIds.removeAll(channelId);
    if (m_prefs)
        write(m_prefs->setRecentChannels(m_recentChannelIds));
    Q_EMIT changed();
}

void LiveCatalog::removeRecentCategory(const QString& categoryId)
{
    m_recentCategoryIds.removeAll(categoryId);
    if (m_prefs)
        write(m_prefs->setRecentCategories(m_recentCategoryIds));
    Q_EMIT changed();
}

void LiveCatalog::setCategoryHidden(const QString& categoryId, bool hidden)
{
    setCategoriesHidden(QStringList { categoryId }, hidden);
}

// One write, one recount and one changed() cover the whole batch, so hiding 40 categories together
// avoids 40 recounts.
void LiveCatalog::setCategoriesHidden(const QStringList& categoryIds, bool hidden)
{
    for (const QString& id : categoryIds) {
        // List and set change together, and an id already in the wanted state is skipped. Hiding
        // it twice thus neither repeats it nor moves it in the hiding order.
        if (hidden && !m_hiddenSet.contains(id)) {
            m_hiddenSet.insert(id);
            m_hiddenIds.append(id);
        } else if (!hidden && m_hiddenSet.remove(id)) {
            m_hiddenIds.removeAll(id);
        }
    }
    if (m_prefs)
        write(m_prefs->setHiddenCategories(m_hiddenIds));
    recount();
    // Done before changed(), so that screens do not read the category that was just hidden as the
    // selection.
    if (hidden && m_hiddenSet.contains(m_categoryId))
        m_categoryId = AllId;
    Q_EMIT changed();
}

void LiveCatalog::setShowAdult(bool show)
{
    m_showAdult = show;
    if (m_prefs)
        write(m_prefs->setShowAdult(show));
    recount();
    if (!show) {
        // An id with no category behind it, such as a pseudo-category, gives null and stays
        // selected.
        const Category* selected = categoryById(m_categoryId);
        if (selected && selected->isAdult())
            m_categoryId = AllId;
    }
    Q_EMIT changed();
}

} // namespace orvia
