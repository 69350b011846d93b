/*
 * Serves the playlists to views as a flat list and keeps them in step through update(). Its copy
 * of the rows and m_activeId are what data() answers from, so update() changes them before
 * dataChanged goes out, or between beginResetModel() and endResetModel() when the identifiers
 * differ.
 */
#include "state/playlist_list_model.h"

#include <algorithm>

namespace orvia {

PlaylistListModel::PlaylistListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int PlaylistListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_playlists.size());
}

QVariant PlaylistListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PlaylistSource& source = m_playlists.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return source.name;
    case PlaylistIdRole:
        return source.id;
    case TypeRole:
        return sourceTypeName(source.type);
    case UrlRole:
        return source.url;
    case UsernameRole:
        return source.username.value_or(QString());
    case ActiveRole:
        // An empty m_activeId equals no id, so without an active playlist each row answers false.
        return m_activeId == source.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> PlaylistListModel::roleNames() const
{
    return {
        { PlaylistIdRole, "playlistId" },
        { NameRole, "name" },
        { TypeRole, "type" },
        { UrlRole, "url" },
        { UsernameRole, "username" },
        { ActiveRole, "active" },
    };
}

void PlaylistListModel::update(const QList<PlaylistSource>& playlists, std::optional<qint64> activeId)
{
    const bool sameRows = playlists.size() == m_playlists.size()
        && std::equal(playlists.begin(), playlists.end(), m_playlists.begin(),
            [](const PlaylistSource& a, const PlaylistSource& b) { return a.id == b.id; });
    if (!sameRows) {
        // Taken before the swap, so countChanged stays silent when a reset keeps the length, as
        // after a reorder.
        const int before = count();
        beginResetModel();
        m_playlists = playlists;
        m_activeId = activeId;
        endResetModel();
        if (count() != before)
            Q_EMIT countChanged();
        return;
    }
    const std::optional<qint64> wasActiveId = m_activeId;
    m_activeId = activeId;
    for (int row = 0; row < count(); ++row) {
        const PlaylistSource& now = playlists.at(row);
        // When the active id goes from 3 to 5, the rows with ids 3 and 5 are reported even if
        // their records are equal; the row with id 7 is not.
        const bool activeChanges = (wasActiveId == now.id) != (activeId == now.id);
        if (now == m_playlists.at(row) && !activeChanges)
            continue;
        m_playlists[row] = now;
        const QModelIndex at = index(row);
        Q_EMIT dataChanged(at, at);
    }
}

} // namespace orvia
