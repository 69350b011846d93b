#include "vod_sort.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvia {

namespace {

std::optional<EpochMs> dateOf(const Movie& movie)
{
    return movie.added();
}

std::optional<EpochMs> dateOf(const Series& series)
{
    return series.lastModified();
}

template <class Item>
std::vector<const Item*> sortedCopy(std::span<const Item* const> items, VodSortMode mode)
{
    std::vector<const Item*> result(items.begin(), items.end());
    switch (mode) {
    case VodSortMode::ListOrder:
        break;
    case VodSortMode::AZ:
        // Search keys are folded to ASCII, so byte order is code-unit order.
        std::stable_sort(result.begin(), result.end(),
            [](const Item* a, const Item* b) { return a->searchKey().view() < b->searchKey().view(); });
        break;
    case VodSortMode::Rating:
        std::stable_sort(result.begin(), result.end(),
            [](const Item* a, const Item* b) { return a->rating().value_or(0) > b->rating().value_or(0); });
        break;
    case VodSortMode::Newest:
        // An absent date orders below every present one.
        std::stable_sort(result.begin(), result.end(),
            [](const Item* a, const Item* b) { return dateOf(*a) > dateOf(*b); });
        break;
    }
    return result;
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
