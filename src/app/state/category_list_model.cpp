/*
 * Serves a flat list of category rows to views. The selection is kept as a key and compared when a
 * row is read, so the rows themselves never store it. setRows() replaces everything through a
 * model reset, while setSelectedKey() announces only the selected role of the rows concerned. Both
 * end by checking whether the selected count differs from the one last announced.
 */
#include "state/category_list_model.h"

#include <utility>

namespace orvia {

CategoryListModel::CategoryListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int CategoryListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : count();
}

QVariant CategoryListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CategoryRow& row = m_rows.at(index.row());
    switch (role) {
    case KeyRole:
        return row.key;
    case LabelRole:
    case Qt::DisplayRole:
        return row.label;
    case CountRole:
        return row.count;
    case IconNameRole:
        return row.iconName;
    case BadgeRole:
        return row.badge;
    case SelectedRole:
        // An empty key means no selection, even for a row whose own key is empty.
        return !m_selectedKey.isEmpty() && row.key == m_selectedKey;
    default:
        return {};
    }
}

QHash<int, QByteArray> CategoryListModel::roleNames() const
{
    return {
        { KeyRole, "key" },
        { LabelRole, "label" },
        { CountRole, "count" },
        { IconNameRole, "iconName" },
        { BadgeRole, "badge" },
        { SelectedRole, "selected" },
    };
}

void CategoryListModel::setRows(QList<CategoryRow> rows)
{
    if (rows == m_rows)
        return;
    const bool countChanges = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
    // The selected key outlives the reset, but its row may now carry another count.
    announceSelectedCount();
}

void CategoryListModel::setSelectedKey(const QString& key)
{
    if (key == m_selectedKey)
        return;
    const QString previous = std::exchange(m_selectedKey, key);
    // The key is already replaced, so a view reading data() during these signals sees the old row
    // unselected and the new one selected.
    announceSelection(previous);
    announceSelection(key);
    announceSelectedCount();
}

int CategoryListModel::indexOfKey(const QString& key) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].key == key)
            return int(i);
    return -1;
}

void CategoryListModel::announceSelectedCount()
{
    const int now = selectedCount();
    if (now == m_announcedSelectedCount)
        return;
    // Stored before the signal, so a slot that calls back into the model compares with the new
    // value.
    m_announcedSelectedCount = now;
    Q_EMIT selectedCountChanged();
}

int CategoryListModel::countOf(const QString& key) const
{
    const int row = indexOfKey(key);
    return row < 0 ? 0 : m_rows[row].count;
}

void CategoryListModel::announceSelection(const QString& key)
{
    if (key.isEmpty())
        return;
    // Does not stop at the first match, unlike indexOfKey(): data() marks every row with this key
    // as selected.
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].key == key)
            Q_EMIT dataChanged(index(int(i)), index(int(i)), { SelectedRole });
}

} // namespace orvia
