#pragma once

#include "models.h"

#include <QString>

#include <array>
#include <span>
#include <vector>

// The sort orders of the VOD grid, shared by movies and series. The stored
// preference is a text ("default" when unset); a value this version does not
// know keeps the list order.
namespace orvia {

enum class VodSortMode { ListOrder, AZ, Newest, Rating };

struct VodSortChoice {
    QString value;
    QString label;
};

// The modes in the order the sort dialog lists them.
const std::array<VodSortChoice, 4>& vodSortChoices();
VodSortMode vodSortMode(const QString& value);
// "Liste sırası", "A-Z", "Yeni eklenen", "Puan"; an unknown value sorts as
// the list order and is labelled so.
QString vodSortLabel(const QString& value);
// The sort button's tooltip: "Sıralama · " and the mode's label.
QString vodSortTooltip(const QString& value);

// A sorted copy. "az": ascending searchKey code units; "rating": highest
// first, unrated as 0; "new": newest `added` (movies) or `lastModified`
// (series) first, undated after every dated item. Equal items keep their
// list order. Any other mode copies the list as it is.
std::vector<const Movie*> sortedVod(std::span<const Movie* const> items, VodSortMode mode);
std::vector<const Series*> sortedVod(std::span<const Series* const> items, VodSortMode mode);

} // namespace orvia
