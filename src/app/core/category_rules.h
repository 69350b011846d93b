#pragma once

#include "library.h"
#include "models.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <span>
#include <vector>

// The rules of the category lists shared by the live category picker and the
// library sheet: which groups are offered and how, which group a selection
// preselects, what a group badge shows and which categories a query or a
// group leaves. Groups are what groupCategories makes: a single group has the
// empty key and counts as no grouping.
namespace orvia {

// How the group filter is offered: not at all (fewer than two named groups),
// as chips (up to MaxGroupChips), or as one button opening a list.
enum class GroupFilterMode { None, Chips, Button };
inline constexpr qsizetype MaxGroupChips = 5;
GroupFilterMode groupFilterMode(qsizetype groupCount);

// The keys of the named groups, in order.
QStringList groupKeys(std::span<const CategoryGroup> groups);

// The picker's first group: the selected category's prefix, when a named group has that key.
std::optional<QString> prefixGroupOf(std::span<const CategoryGroup> groups, const Category* selected);

// The library sheet's first group: the named group holding the category with that id.
std::optional<QString> groupHolding(std::span<const CategoryGroup> groups, const QString& categoryId);

// A prefix as its badge shows it: the first three characters (code points).
QString groupBadge(const QString& prefix);

// The categories of all groups, group after group.
std::vector<const Category*> joinedCategories(std::span<const CategoryGroup> groups);

// The categories a list shows: with a query (folded, not empty), those of
// `all` whose folded raw name contains it; else the group's own, none for a
// group that no longer exists; else `all`. The picker's `all` is the visible
// categories in catalogue order, the library sheet's its groups joined.
std::vector<const Category*> shownCategories(std::span<const CategoryGroup> groups,
    std::span<const Category* const> all, QStringView query, const std::optional<QString>& group);

} // namespace orvia
