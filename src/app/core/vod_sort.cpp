#include "vod_sort.h"

#include <algorithm>
#include <compare>
#include <cstdint>
#include <limits>
#include <string_view>

using namespace Qt::StringLiterals;

namespace orvia {

namespace {

// Sorting pointers whose comparisons reach into the records and their texts
// misses the cache on nearly every comparison (about 300 ms for 280 000
// movies). The keys are read once into a compact array, made to sort
// ascending, and sorted there; the list position breaks ties, so equal items
// keep their order.
template <class Key> struct Keyed {
    Key key;
    std::uint32_t position;
};

// A search key's first eight bytes as a big-endian number order like the
// bytes themselves (keys hold no NUL), so most comparisons end there. Search
// keys are folded to ASCII, so byte order is code-unit order.
struct TextKey {
    std::uint64_t head = 0;
    std::string_view text;

    explicit TextKey(std::string_view key)
        : text(key)
    {
        for (std::size_t i = 0; i < HeadSize; ++i)
            head = head << 8 | (i < key.size() ? std::uint8_t(key[i]) : 0);
    }
    friend std::strong_ordering operator<=>(const TextKey& a, const TextKey& b)
    {
        if (a.head != b.head)
            return a.head <=> b.head;
        // Equal heads: equal first bytes, and the rests decide (a key
        // shorter than the head has none, and then neither has the other).
        return a.rest().compare(b.rest()) <=> 0;
    }

private:
    static constexpr std::size_t HeadSize = 8;
    std::string_view rest() const { return text.substr(std::min(HeadSize, text.size())); }
};

// Newest first: the complement reverses the order, and an absent date, the
// smallest, becomes the largest and goes after every present one.
EpochMs newestFirst(std::optional<EpochMs> date)
{
    return ~date.value_or(std::numeric_limits<EpochMs>::min());
}

EpochMs dateKey(const Movie& movie)
{
    return newestFirst(movie.added());
}

EpochMs dateKey(const Series& series)
{
    return newestFirst(series.lastModified());
}

template <class Item, class KeyOf>
std::vector<const Item*> sortedBy(std::span<const Item* const> items, KeyOf keyOf)
{
    using Key = decltype(keyOf(*items.front()));
    std::vector<Keyed<Key>> keyed;
    keyed.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        keyed.push_back({ keyOf(*items[i]), std::uint32_t(i) });
    std::sort(keyed.begin(), keyed.end(), [](const Keyed<Key>& a, const Keyed<Key>& b) {
        const auto order = a.key <=> b.key;
        return std::is_neq(order) ? std::is_lt(order) : a.position < b.position;
    });
    std::vector<const Item*> result;
    result.reserve(items.size());
    for (const Keyed<Key>& entry : keyed)
        result.push_back(items[entry.position]);
    return result;
}

template <class Item>
std::vector<const Item*> sortedCopy(std::span<const Item* const> items, VodSortMode mode)
{
    if (items.empty())
        return {};
    switch (mode) {
    case VodSortMode::ListOrder:
        break;
    case VodSortMode::AZ:
        return sortedBy(items, [](const Item& item) { return TextKey(item.searchKey().view()); });
    case VodSortMode::Rating:
        // Highest first; unrated as 0.
        return sortedBy(items, [](const Item& item) { return -item.rating().value_or(0); });
    case VodSortMode::Newest:
        return sortedBy(items, [](const Item& item) { return dateKey(item); });
    }
    return std::vector<const Item*>(items.begin(), items.end());
}

} // namespace

const std::array<VodSortChoice, 4>& vodSortChoices()
{
    static const std::array<VodSortChoice, 4> choices = {
        VodSortChoice { u"default"_s, u"Liste sırası"_s },
        VodSortChoice { u"az"_s, u"A-Z"_s },
        VodSortChoice { u"new"_s, u"Yeni eklenen"_s },
        VodSortChoice { u"rating"_s, u"Puan"_s },
    };
    return choices;
}

VodSortMode vodSortMode(const QString& value)
{
    if (value == u"az"_s)
        return VodSortMode::AZ;
    if (value == u"new"_s)
        return VodSortMode::Newest;
    if (value == u"rating"_s)
        return VodSortMode::Rating;
    return VodSortMode::ListOrder;
}

QString vodSortLabel(const QString& value)
{
    for (const VodSortChoice& choice : vodSortChoices())
        if (choice.value == value)
            return choice.label;
    return vodSortChoices().front().label;
}

QString vodSortTooltip(const QString& value)
{
    return u"Sıralama · "_s + vodSortLabel(value);
}

std::vector<const Movie*> sortedVod(std::span<const Movie* const> items, VodSortMode mode)
{
    return sortedCopy(items, mode);
}

std::vector<const Series*> sortedVod(std::span<const Series* const> items, VodSortMode mode)
{
    return sortedCopy(items, mode);
}

} // namespace orvia
