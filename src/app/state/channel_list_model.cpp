#include "state/channel_list_model.h"

namespace orvia {

ChannelListModel::ChannelListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int ChannelListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ChannelListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Channel& channel = m_channels.at(index.row());
    switch (role) {
    case ChannelIdRole:
        return channel.id();
    case NameRole:
    case Qt::DisplayRole:
        return channel.displayName().toQString();
    default:
        return {};
    }
}

QHash<int, QByteArray> ChannelListModel::roleNames() const
{
    return { { ChannelIdRole, "channelId" }, { NameRole, "name" } };
}

void ChannelListModel::setChannels(ChannelList channels)
{
    if (channels.sameStorageAs(m_channels) || (channels.isEmpty() && m_channels.isEmpty()))
        return;
    const bool countChanges = channels.size() != m_channels.size();
    beginResetModel();
    m_channels = std::move(channels);
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

} // namespace orvia
