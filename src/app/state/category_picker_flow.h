#pragma once

#include "core/category_rules.h"
#include "state/category_list_model.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

Q_MOC_INCLUDE("state/app_state.h")

namespace orvia {

class AppState;

// The state of one category picker while it is shown: its search text, the
// chosen group, whether the hidden categories are listed; and what it shows,
// rebuilt after every change of its own or of the live catalogue: the group
// filter, the shortcut rows, the recently opened categories, the categories
// of the search or of the group, and the hidden ones.
//
// The group is derived once, from the selection at the first build with a
// catalogue; later selections leave it. A group that disappears leaves an
// empty list until another is chosen. GUI thread only.
class CategoryPickerFlow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvia::AppState* state READ state WRITE setState NOTIFY stateChanged REQUIRED FINAL)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged FINAL)
    // Empty: all groups.
    Q_PROPERTY(QString group READ group WRITE setGroup NOTIFY groupChanged FINAL)
    Q_PROPERTY(
        bool hiddenExpanded READ hiddenExpanded WRITE setHiddenExpanded NOTIFY hiddenExpandedChanged FINAL)
    // The folded query is not empty: shortcuts, group filter and captions give way to the results.
    Q_PROPERTY(bool searching READ searching NOTIFY rebuilt FINAL)
    Q_PROPERTY(GroupFilter groupFilter READ groupFilter NOTIFY rebuilt FINAL)
    Q_PROPERTY(orvia::CategoryListModel* groups READ groups CONSTANT FINAL)
    Q_PROPERTY(orvia::CategoryListModel* shortcuts READ shortcuts CONSTANT FINAL)
    // Empty while a group is chosen or a query is typed.
    Q_PROPERTY(orvia::CategoryListModel* recents READ recents CONSTANT FINAL)
    Q_PROPERTY(orvia::CategoryListModel* categories READ categories CONSTANT FINAL)
    Q_PROPERTY(orvia::CategoryListModel* hiddenCategories READ hiddenCategories CONSTANT FINAL)
    // "Tüm kategoriler", or the group followed by " kategorileri".
    Q_PROPERTY(QString listCaption READ listCaption NOTIFY rebuilt FINAL)

public:
    // QML reads them as CategoryPickerFlow.NoFilter and so on.
    enum class GroupFilter {
        NoFilter = int(GroupFilterMode::None),
        Chips = int(GroupFilterMode::Chips),
        Button = int(GroupFilterMode::Button)
    };
    Q_ENUM(GroupFilter)

    explicit CategoryPickerFlow(QObject* parent = nullptr);
    ~CategoryPickerFlow() override;

    AppState* state() const;
    void setState(AppState* state);
    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    QString group() const { return m_group.value_or(QString()); }
    void setGroup(const QString& group);
    bool hiddenExpanded() const { return m_hiddenExpanded; }
    void setHiddenExpanded(bool expanded);
    bool searching() const { return m_searching; }
    GroupFilter groupFilter() const { return m_groupFilter; }
    CategoryListModel* groups() const { return m_groups.get(); }
    CategoryListModel* shortcuts() const { return m_shortcuts.get(); }
    CategoryListModel* recents() const { return m_recents.get(); }
    CategoryListModel* categories() const { return m_categories.get(); }
    CategoryListModel* hiddenCategories() const { return m_hiddenCategories.get(); }
    const QString& listCaption() const { return m_listCaption; }

    // Selects the key (a special selection or a category id); picked() follows.
    Q_INVOKABLE void pick(const QString& key);
    Q_INVOKABLE void removeRecent(const QString& categoryId);
    Q_INVOKABLE bool isHidden(const QString& categoryId) const;
    // Hides or shows the category and tells what happened (notified).
    Q_INVOKABLE void setHidden(const QString& categoryId, bool hidden);

Q_SIGNALS:
    void stateChanged();
    void queryChanged();
    void groupChanged();
    void hiddenExpandedChanged();
    void rebuilt();
    void picked(const QString& key);
    // A confirmation to show as a toast.
    void notified(const QString& text);

private:
    void rebuild();
    void deriveGroupOnce(std::span<const CategoryGroup> grouped);
    void fillShortcuts();
    void fillRecents(bool namedGroups);
    void fillCategories(std::span<const CategoryGroup> grouped, bool namedGroups);
    void fillHidden();

    QPointer<AppState> m_state;
    QString m_query;
    std::optional<QString> m_group;
    bool m_hiddenExpanded = false;
    bool m_groupInitialised = false;
    bool m_searching = false;
    GroupFilter m_groupFilter = GroupFilter::NoFilter;
    QString m_listCaption;
    std::unique_ptr<CategoryListModel> m_groups;
    std::unique_ptr<CategoryListModel> m_shortcuts;
    std::unique_ptr<CategoryListModel> m_recents;
    std::unique_ptr<CategoryListModel> m_categories;
    std::unique_ptr<CategoryListModel> m_hiddenCategories;
};

} // namespace orvia
