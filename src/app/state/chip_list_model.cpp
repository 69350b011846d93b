/*
 * Serves a flat list of chips to a view; setChips() compares by value and resets the whole model
 * only when something differs.
 */
#include "state/chip_list_model.h"

namespace orvia {

ChipListModel::ChipListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int ChipListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ChipListModel::data(const QModelIndex& index, int role) const
{
    // Guards the at() below against rows outside the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ChipEntry& chip = m_chips.at(index.row());
    switch (role) {
    case ChipIdRole:
        return chip.id;
    case LabelRole:
    case Qt::DisplayRole:
        return chip.label;
    case IconRole:
        return chip.icon;
    default:
        return {};
    }
}

QHash<int, QByteArray> ChipListModel::roleNames() const
{
    return { { ChipIdRole, "chipId" }, { LabelRole, "label" }, { IconRole, "chipIcon" } };
}

void ChipListModel::setChips(QList<ChipEntry> chips)
{
    if (chips == m_chips)
        return;
    // Worked out while the old list is still in place. Replacing three chips by three others
    // resets the rows but emits no countChanged.
    const bool countChanges = chips.size() != m_chips.size();
    beginResetModel();
    m_chips = std::move(chips);
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

} // namespace orvia
