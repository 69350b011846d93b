/*
 * Turns the live catalogue, a search text and a group choice into the five list models a category
 * picker shows. Each setter stores its value, emits its own signal and then runs rebuild(); a
 * liveChanged from the attached state takes the same path. rebuild() settles the group and the
 * search flag first, because the fill steps read them, and announces the finished result once at
 * the end. Picking, hiding and removing a recent entry are passed to the state and touch no model
 * here.
 */
#include "state/category_picker_flow.h"

#include "core/naming.h"
#include "state/app_state.h"
#include "state/sheet_shortcut.h"

namespace orvia {

using namespace Qt::StringLiterals;

namespace {

CategoryRow categoryRow(const Category& category, const QString& badge)
{
    // The category id becomes the row key, so it can be matched with the state's categoryId() when
    // the selection is marked.
    return { category.id(), category.parsed().name, category.count(), {}, badge };
}

// The badge of a category where badges are shown; otherwise the empty gap.
QString badgeOf(const Category& category, bool showBadges)
{
    // A category without a prefix has an empty badge even where badges are shown.
    const std::optional<QString>& prefix = category.parsed().prefix;
    return showBadges && prefix ? groupBadge(*prefix) : QString();
}

} // namespace

CategoryPickerFlow::CategoryPickerFlow(QObject* parent)
    : QObject(parent)
    , m_groups(std::make_unique<CategoryListModel>())
    , m_shortcuts(std::make_unique<CategoryListModel>())
    , m_recents(std::make_unique<CategoryListModel>())
    , m_categories(std::make_unique<CategoryListModel>())
    , m_hiddenCategories(std::make_unique<CategoryListModel>())
{
}

CategoryPickerFlow::~CategoryPickerFlow() = default;

AppState* CategoryPickerFlow::state() const
{
    return m_state;
}

void CategoryPickerFlow::setState(AppState* state)
{
    if (m_state == state)
        return;
    // This must run before m_state is replaced, or the previous state would go on triggering
    // rebuilds of this flow.
    if (m_state)
        disconnect(m_state, nullptr, this, nullptr);
    m_state = state;
    if (m_state)
        connect(m_state, &AppState::liveChanged, this, &CategoryPickerFlow::rebuild);
    Q_EMIT stateChanged();
    // Without a state rebuild() returns at once, so the models then keep their last rows.
    rebuild();
}

void CategoryPickerFlow::setQuery(const QString& query)
{
    if (m_query == query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
    rebuild();
}

void CategoryPickerFlow::setGroup(const QString& group)
{
    // An empty string and "no group" become the same value here, so clearing the group twice
    // causes no second rebuild.
    const std::optional<QString> wanted = group.isEmpty() ? std::nullopt : std::optional(group);
    if (m_group == wanted)
        return;
    m_group = wanted;
    Q_EMIT groupChanged();
    rebuild();
}

void CategoryPickerFlow::setHiddenExpanded(bool expanded)
{
    if (m_hiddenExpanded == expanded)
        return;
    m_hiddenExpanded = expanded;
    Q_EMIT hiddenExpandedChanged();
    rebuild();
}

void CategoryPickerFlow::pick(const QString& key)
{
    if (!m_state)
        return;
    // The state is told before picked() goes out. Picking the current key again still emits
    // picked().
    m_state->selectCategory(key);
    Q_EMIT picked(key);
}

void CategoryPickerFlow::removeRecent(const QString& categoryId)
{
    if (m_state)
        m_state->removeRecentCategory(categoryId);
}

bool CategoryPickerFlow::isHidden(const QString& categoryId) const
{
    return m_state && m_state->live().hiddenIds().contains(categoryId);
}

void CategoryPickerFlow::setHidden(const QString& categoryId, bool hidden)
{
    if (!m_state)
        return;
    const Category* category = m_state->live().categoryById(categoryId);
    // The name is copied before the state changes, so the message does not depend on the category
    // pointer afterwards. An unknown id stands in for its own name: hiding "x1" would then report
    // "x1 gizlendi".
    const QString name = category ? category->parsed().name : categoryId;
    m_state->setCategoryHidden(categoryId, hidden);
    Q_EMIT notified(hidden ? name + u" gizlendi"_s : u"Kategori gösteriliyor"_s);
}

void CategoryPickerFlow::rebuild()
{
    if (!m_state)
        return;
    const LiveCatalog& live = m_state->live();
    const std::vector<CategoryGroup> grouped = live.groupedCategories();
    // This may set m_group, which the caption, the group mark, the recents and the categories
    // below all depend on.
    deriveGroupOnce(grouped);

    const QStringList keys = groupKeys(grouped);
    // One group alone needs no telling apart: with one key no badges are shown, with two or more
    // they may be.
    const bool namedGroups = keys.size() > 1;
    m_searching = !foldForSearch(m_query).isEmpty();
    // The cast relies on GroupFilter taking its values from GroupFilterMode in the header; a new
    // mode needs an entry in both.
    m_groupFilter = m_searching ? GroupFilter::NoFilter : GroupFilter(groupFilterMode(keys.size()));
    m_listCaption = m_group ? *m_group + u" kategorileri"_s : u"Tüm kategoriler"_s;

    QList<CategoryRow> groupRows;
    for (const CategoryGroup& group : grouped)
        if (!group.key.isEmpty())
            groupRows.append({ group.key, group.key, int(group.categories.size()), {}, {} });
    m_groups->setRows(std::move(groupRows));
    m_groups->setSelectedKey(group());

    fillShortcuts();
    fillRecents(namedGroups);
    fillCategories(grouped, namedGroups);
    fillHidden();
    // Emitted last, so that a listener reading the flags and the caption finds the models already
    // filled to match.
    Q_EMIT rebuilt();
}

void CategoryPickerFlow::deriveGroupOnce(std::span<const CategoryGroup> grouped)
{
    if (m_groupInitialised)
        return;
    // Set before groupChanged goes out, because a slot may call setGroup() and so re-enter
    // rebuild(). The one attempt is used up even if no group can be derived.
    m_groupInitialised = true;
    const std::optional<QString> derived
        = prefixGroupOf(grouped, m_state->live().categoryById(m_state->categoryId()));
    // A derived group replaces one that was set before the first build; when none is derived, that
    // earlier choice stays.
    if (derived && derived != m_group) {
        m_group = derived;
        Q_EMIT groupChanged();
    }
}

void CategoryPickerFlow::fillShortcuts()
{
    QList<CategoryRow> rows;
    if (!m_searching)
        for (const SheetShortcut& shortcut : liveShortcuts(m_state->live()))
            rows.append(shortcut.row());
    // While searching, the empty list is still set, which removes the rows of the previous build.
    m_shortcuts->setRows(std::move(rows));
    m_shortcuts->setSelectedKey(m_state->categoryId());
}

void CategoryPickerFlow::fillRecents(bool namedGroups)
{
    QList<CategoryRow> rows;
    if (!m_searching && !m_group)
        for (const Category* category : m_state->live().recentCategories())
            rows.append(categoryRow(*category, badgeOf(*category, namedGroups)));
    m_recents->setRows(std::move(rows));
    m_recents->setSelectedKey(m_state->categoryId());
}

void CategoryPickerFlow::fillCategories(std::span<const CategoryGroup> grouped, bool namedGroups)
{
    // Badges tell the groups apart only while all of them are listed.
    const bool showBadges = namedGroups && !m_group;
    QList<CategoryRow> rows;
    const std::vector<const Category*> visible = m_state->live().visibleCategories();
    for (const Category* category : shownCategories(grouped, visible, m_query, m_group))
        rows.append(categoryRow(*category, badgeOf(*category, showBadges)));
    m_categories->setRows(std::move(rows));
    m_categories->setSelectedKey(m_state->categoryId());
}

// Filled whether or not the hidden section is expanded. These rows carry no badge, and no selected
// key is marked among them.
void CategoryPickerFlow::fillHidden()
{
    QList<CategoryRow> rows;
    for (const Category* category : m_state->live().hiddenCategories())
        rows.append(categoryRow(*category, {}));
    m_hiddenCategories->setRows(std::move(rows));
}

} // namespace orvia
