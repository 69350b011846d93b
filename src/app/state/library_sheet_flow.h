#pragma once

#include "core/category_rules.h"
#include "state/category_list_model.h"
#include "state/category_picker_flow.h"
#include "state/sheet_shortcut.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <span>
#include <vector>

Q_MOC_INCLUDE("state/app_state.h")

namespace orvia {

class AppState;

// What the library sheet lists, from an ordered group → categories input and
// its shortcut rows: the search text (filter), the chosen group, and the
// shortcut, group and category rows that follow from them. The input is
// copied, so the sheet stays readable while the catalogue it came from is
// replaced. GUI thread only.
class LibrarySheetFlow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY filterChanged FINAL)
    // Empty: all groups.
    Q_PROPERTY(QString group READ group WRITE setGroup NOTIFY groupChanged FINAL)
    Q_PROPERTY(QString selectedId READ selectedId NOTIFY rebuilt FINAL)
    // The folded filter is not empty: shortcuts and group filter give way to the results.
    Q_PROPERTY(bool searching READ searching NOTIFY rebuilt FINAL)
    Q_PROPERTY(orvia::CategoryPickerFlow::GroupFilter groupFilter READ groupFilter NOTIFY rebuilt FINAL)
    // The number of all categories, a blank and "kategoride ara".
    Q_PROPERTY(QString searchHint READ searchHint NOTIFY rebuilt FINAL)
    Q_PROPERTY(QList<orvia::SheetShortcut> shortcutList READ shortcutList NOTIFY rebuilt FINAL)
    Q_PROPERTY(orvia::CategoryListModel* shortcuts READ shortcuts CONSTANT FINAL)
    Q_PROPERTY(orvia::CategoryListModel* groups READ groups CONSTANT FINAL)
    Q_PROPERTY(orvia::CategoryListModel* categories READ categories CONSTANT FINAL)

public:
    explicit LibrarySheetFlow(QObject* parent = nullptr);
    ~LibrarySheetFlow() override;

    // A new input: the filter empties and the group is the one holding selectedId.
    void show(
        std::span<const CategoryGroup> grouped, const QString& selectedId, QList<SheetShortcut> shortcuts);
    // The live catalogue's categories (grouped as the picker groups them), its
    // special selections as shortcuts, and its selection.
    Q_INVOKABLE void showLive(orvia::AppState* state);

    const QString& filter() const { return m_filter; }
    void setFilter(const QString& filter);
    QString group() const { return m_group.value_or(QString()); }
    void setGroup(const QString& group);
    const QString& selectedId() const { return m_selectedId; }
    bool searching() const { return m_searching; }
    CategoryPickerFlow::GroupFilter groupFilter() const { return m_groupFilter; }
    QString searchHint() const;
    const QList<SheetShortcut>& shortcutList() const { return m_shortcutList; }
    CategoryListModel* shortcuts() const { return m_shortcuts.get(); }
    CategoryListModel* groups() const { return m_groups.get(); }
    CategoryListModel* categories() const { return m_categories.get(); }

Q_SIGNALS:
    void filterChanged();
    void groupChanged();
    void rebuilt();

private:
    void rebuild();

    // Copies of the input; m_grouped points into m_copies.
    std::vector<Category> m_copies;
    std::vector<CategoryGroup> m_grouped;
    QList<SheetShortcut> m_shortcutList;
    QString m_selectedId;
    QString m_filter;
    std::optional<QString> m_group;
    bool m_searching = false;
    CategoryPickerFlow::GroupFilter m_groupFilter = CategoryPickerFlow::GroupFilter::NoFilter;
    std::unique_ptr<CategoryListModel> m_shortcuts;
    std::unique_ptr<CategoryListModel> m_groups;
    std::unique_ptr<CategoryListModel> m_categories;
};

} // namespace orvia
