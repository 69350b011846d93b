/*
 * Decides what a category list offers and shows. The functions keep no state: they read the groups
 * they are given, and the pointers they return refer to the caller's Category objects, which must
 * outlive the result. An empty group key stands for no grouping, so the functions that answer with
 * a key skip it.
 */
#include "category_rules.h"

#include "naming.h"

#include <algorithm>

namespace orvia {

GroupFilterMode groupFilterMode(qsizetype groupCount)
{
    if (groupCount < 2)
        return GroupFilterMode::None;
    // Five groups still give chips, six give the button.
    return groupCount <= MaxGroupChips ? GroupFilterMode::Chips : GroupFilterMode::Button;
}

QStringList groupKeys(std::span<const CategoryGroup> groups)
{
    QStringList keys;
    for (const CategoryGroup& group : groups)
        if (!group.key.isEmpty())
            keys.append(group.key);
    return keys;
}

std::optional<QString> prefixGroupOf(std::span<const CategoryGroup> groups, const Category* selected)
{
    if (!selected)
        return std::nullopt;
    const std::optional<QString>& prefix = selected->parsed().prefix;
    if (!prefix || prefix->isEmpty())
        return std::nullopt;
    // The prefix may name no group, for instance when a lone group had its key cleared, so it is
    // checked before it is preselected.
    const bool named = std::ranges::any_of(groups,
        [&prefix](const CategoryGroup& group) { return !group.key.isEmpty() && group.key == *prefix; });
    return named ? prefix : std::nullopt;
}

std::optional<QString> groupHolding(std::span<const CategoryGroup> groups, const QString& categoryId)
{
    for (const CategoryGroup& group : groups) {
        if (group.key.isEmpty())
            continue;
        const bool holds = std::ranges::any_of(group.categories,
            [&categoryId](const Category* category) { return category->id() == categoryId; });
        if (holds)
            return group.key;
    }
    return std::nullopt;
}

QString groupBadge(const QString& prefix)
{
    // Counted in code points, because cutting after three UTF-16 units could split a surrogate
    // pair.
    const QList<uint> codePoints = prefix.toUcs4();
    if (codePoints.size() <= 3)
        return prefix;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(codePoints.constData()), 3);
}

std::vector<const Category*> joinedCategories(std::span<const CategoryGroup> groups)
{
    std::vector<const Category*> result;
    for (const CategoryGroup& group : groups)
        result.insert(result.end(), group.categories.begin(), group.categories.end());
    return result;
}

std::vector<const Category*> shownCategories(std::span<const CategoryGroup> groups,
    std::span<const Category* const> all, QStringView query, const std::optional<QString>& group)
{
    const QString folded = foldForSearch(query.toString());
    // A query overrides the chosen group and searches all of `all`. One that folds to nothing
    // falls through to the group.
    if (!folded.isEmpty()) {
        std::vector<const Category*> result;
        for (const Category* category : all)
            if (category->searchKey().contains(folded))
                result.push_back(category);
        return result;
    }
    if (!group)
        return { all.begin(), all.end() };
    for (const CategoryGroup& each : groups)
        if (each.key == *group)
            return each.categories;
    return {};
}

} // namespace orvia
