/*
 * Keeps a list model in step with a fresh list of lines by comparing the two row by row.
 * setLines() is the single way in: it trims, overwrites or appends in place and sends the matching
 * model signals, so a view sees small edits instead of a reset.
 */
#include "state/upcoming_programmes.h"

#include <algorithm>

namespace orvia {

UpcomingProgrammes::UpcomingProgrammes(QObject* parent)
    : QAbstractListModel(parent)
{
}

int UpcomingProgrammes::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant UpcomingProgrammes::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const UpcomingLine& line = m_lines[index.row()];
    switch (role) {
    case TitleRole:
        return line.title;
    case StartRole:
        return line.start;
    default:
        return {};
    }
}

QHash<int, QByteArray> UpcomingProgrammes::roleNames() const
{
    return { { TitleRole, "title" }, { StartRole, "start" } };
}

void UpcomingProgrammes::setLines(const QList<UpcomingLine>& lines)
{
    if (lines == m_lines)
        return;
    // Rows are matched by position, not by content. Going from A, B to B alone removes row 1 and
    // then rewrites row 0 as B. The old count is kept because countChanged goes out after the list
    // has its final size.
    const int before = count();
    const int shared = int(std::min(lines.size(), m_lines.size()));
    if (lines.size() < m_lines.size()) {
        beginRemoveRows({}, shared, int(m_lines.size()) - 1);
        m_lines.resize(shared);
        endRemoveRows();
    }
    for (int row = 0; row < shared; ++row) {
        if (m_lines[row] == lines[row])
            continue;
        m_lines[row] = lines[row];
        Q_EMIT dataChanged(index(row), index(row));
    }
    if (lines.size() > m_lines.size()) {
        beginInsertRows({}, shared, int(lines.size()) - 1);
        m_lines.append(lines.mid(shared));
        endInsertRows();
    }
    if (count() != before)
        Q_EMIT countChanged();
}

} // namespace orvia
