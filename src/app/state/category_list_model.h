#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orvia {

// One entry of a category list: a special selection ("__all", a shortcut of
// the library sheet), a category, or a group of the group filter.
struct CategoryRow {
    // What choosing the entry selects: a selection key, a category id or a group.
    QString key;
    QString label;
    int count = 0;
    // A leading icon by its name; empty for categories and groups.
    QString iconName;
    // The group badge of a category, already cut; empty: an empty gap or none.
    QString badge;

    friend bool operator==(const CategoryRow&, const CategoryRow&) = default;
};

// The entries of one category list for a view, with the one selected key
// marked. An equal list keeps its rows (a view keeps its focus and scroll
// position while the state around it is rebuilt); a new selection only
// updates the marks. GUI thread only.
class CategoryListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Category lists come from the picker and library sheet flows.")
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)
    // The count of the selected entry; 0 while none is selected.
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectedCountChanged FINAL)

public:
    enum Roles {
        KeyRole = Qt::UserRole + 1,
        LabelRole,
        CountRole,
        IconNameRole,
        BadgeRole,
        SelectedRole,
    };
    Q_ENUM(Roles)

    explicit CategoryListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_rows.size()); }
    const QList<CategoryRow>& rows() const { return m_rows; }
    int selectedCount() const { return countOf(m_selectedKey); }

    void setRows(QList<CategoryRow> rows);
    // The entry with this key is the selected one; empty marks none.
    void setSelectedKey(const QString& key);

    // The entry with that key, for menus and dialogs; -1 when there is none.
    Q_INVOKABLE int indexOfKey(const QString& key) const;
    // The count of the entry with that key; 0 when there is none.
    Q_INVOKABLE int countOf(const QString& key) const;

Q_SIGNALS:
    void countChanged();
    void selectedCountChanged();

private:
    void announceSelection(const QString& key);
    void announceSelectedCount();

    QList<CategoryRow> m_rows;
    QString m_selectedKey;
    int m_announcedSelectedCount = 0;
};

} // namespace orvia
