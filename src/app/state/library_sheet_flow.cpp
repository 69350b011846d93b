/*
 * Turns a grouped category list, a search text and a chosen group into the rows of three list
 * models. show() copies the input, empties the filter and picks the group of the selection, while
 * setFilter() and setGroup() change one value each. When something changed they end in rebuild(),
 * as show() does every time, and it derives all rows and flags from the stored fields.
 * filterChanged() and groupChanged() go out before that, so a directly connected slot still sees
 * the old rows.
 */
#include "state/library_sheet_flow.h"

#include "core/naming.h"
#include "state/app_state.h"

#include <utility>

namespace orvia {

using namespace Qt::StringLiterals;

LibrarySheetFlow::LibrarySheetFlow(QObject* parent)
    : QObject(parent)
    , m_shortcuts(std::make_unique<CategoryListModel>())
    , m_groups(std::make_unique<CategoryListModel>())
    , m_categories(std::make_unique<CategoryListModel>())
{
}

LibrarySheetFlow::~LibrarySheetFlow() = default;

void LibrarySheetFlow::show(
    std::span<const CategoryGroup> grouped, const QString& selectedId, QList<SheetShortcut> shortcuts)
{
    std::size_t total = 0;
    for (const CategoryGroup& group : grouped)
        total += group.categories.size();
    // Reserved up front: the groups below keep pointers into the copies.
    std::vector<Category> copies;
    copies.reserve(total);
    std::vector<CategoryGroup> regrouped;
    for (const CategoryGroup& group : grouped) {
        CategoryGroup copy { group.key, {} };
        for (const Category* category : group.categories) {
            copies.push_back(*category);
            copy.categories.push_back(&copies.back());
        }
        regrouped.push_back(std::move(copy));
    }
    // Moving a vector hands over its buffer, so the pointers in regrouped still reach the same
    // elements once m_copies owns them.
    m_copies = std::move(copies);
    m_grouped = std::move(regrouped);
    m_shortcutList = std::move(shortcuts);
    m_selectedId = selectedId;

    // Cleared here and not through setFilter(), which would run a rebuild of its own before the
    // group is settled.
    if (!m_filter.isEmpty()) {
        m_filter.clear();
        Q_EMIT filterChanged();
    }
    const std::optional<QString> first = groupHolding(m_grouped, selectedId);
    if (first != m_group) {
        m_group = first;
        Q_EMIT groupChanged();
    }
    rebuild();
}

void LibrarySheetFlow::showLive(AppState* state)
{
    if (!state)
        return;
    const LiveCatalog& live = state->live();
    show(live.groupedCategories(), state->categoryId(), liveShortcuts(live));
}

void LibrarySheetFlow::setFilter(const QString& filter)
{
    if (m_filter == filter)
        return;
    m_filter = filter;
    Q_EMIT filterChanged();
    rebuild();
}

void LibrarySheetFlow::setGroup(const QString& group)
{
    // An empty string means all groups and becomes nullopt, so setGroup("") with no group chosen
    // compares equal and returns.
    const std::optional<QString> wanted = group.isEmpty() ? std::nullopt : std::optional(group);
    if (m_group == wanted)
        return;
    m_group = wanted;
    Q_EMIT groupChanged();
    rebuild();
}

QString LibrarySheetFlow::searchHint() const
{
    return QString::number(m_copies.size()) + u" kategoride ara"_s;
}

void LibrarySheetFlow::rebuild()
{
    const QStringList keys = groupKeys(m_grouped);
    const bool namedGroups = keys.size() >= 2;
    m_searching = !foldForSearch(m_filter).isEmpty();
    m_groupFilter = m_searching ? CategoryPickerFlow::GroupFilter::NoFilter
                                : CategoryPickerFlow::GroupFilter(groupFilterMode(keys.size()));

    QList<CategoryRow> shortcutRows;
    if (!m_searching)
        for (const SheetShortcut& shortcut : std::as_const(m_shortcutList))
            shortcutRows.append(shortcut.row());
    m_shortcuts->setRows(std::move(shortcutRows));
    m_shortcuts->setSelectedKey(m_selectedId);

    // A group without a name gets no row, but its categories stay in m_grouped and count in
    // searchHint().
    QList<CategoryRow> groupRows;
    for (const CategoryGroup& group : std::as_const(m_grouped))
        if (!group.key.isEmpty())
            groupRows.append({ group.key, group.key, int(group.categories.size()), {}, {} });
    m_groups->setRows(std::move(groupRows));
    m_groups->setSelectedKey(group());

    // A category's badge is the name of its group, while all groups are listed.
    const bool showBadges = namedGroups && !m_group;
    // Keyed by the address of the copy, so lookups work only for pointers taken from m_grouped.
    // With badges off the hash stays empty and value() gives an empty string.
    QHash<const Category*, QString> groupOf;
    if (showBadges)
        for (const CategoryGroup& group : std::as_const(m_grouped))
            for (const Category* category : group.categories)
                groupOf.insert(category, group.key);
    QList<CategoryRow> rows;
    const std::vector<const Category*> all = joinedCategories(m_grouped);
    for (const Category* category : shownCategories(m_grouped, all, m_filter, m_group))
        rows.append(
            { category->id(), category->parsed().name, category->count(), {}, groupOf.value(category) });
    m_categories->setRows(std::move(rows));
    m_categories->setSelectedKey(m_selectedId);
    // Comes last, so that a slot reads flags and models from the same pass.
    Q_EMIT rebuilt();
}

} // namespace orvia
