/*
 * Presents a channel list to a view, reading each value from the channel or the catalogue at the
 * moment it is asked for. New channels replace the rows through a model reset in setChannels(),
 * while a catalogue change only re-announces the favourite role of the existing rows.
 */
#include "state/channel_list_model.h"

#include <algorithm>

namespace orvia {

using namespace Qt::StringLiterals;

QString categoryLine(const Category& category)
{
    const ParsedName& parsed = category.parsed();
    return parsed.prefix ? *parsed.prefix + u" · "_s + parsed.name : parsed.name;
}

ChannelListModel::ChannelListModel(const LiveCatalog* catalogue, QObject* parent)
    : QAbstractListModel(parent)
    , m_catalogue(catalogue)
{
    // A null catalogue is allowed: category texts are then empty and no channel is a favourite.
    if (catalogue)
        connect(catalogue, &LiveCatalog::changed, this, &ChannelListModel::refreshFavorites);
}

int ChannelListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent, which would be a row, has no children.
    return parent.isValid() ? 0 : count();
}

QVariant ChannelListModel::data(const QModelIndex& index, int role) const
{
    // Also rejects a row past the end or an index of another model, which keeps the at() below
    // within bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Channel& channel = m_channels.at(index.row());
    switch (role) {
    case ChannelIdRole:
        return channel.id();
    case NameRole:
    case Qt::DisplayRole:
        return channel.displayName().toQString();
    case NumberRole:
        return channel.number();
    case QualityRole:
        return channel.quality().toQString();
    case LogoRole:
        return channel.logo().toQString();
    case InitialsRole:
        return channel.initials();
    case CategoryLineRole: {
        // m_catalogue is a QPointer and turns null if the catalogue is destroyed, so that case
        // ends in an empty text just like an unknown category.
        const Category* category = m_catalogue ? m_catalogue->categoryOf(channel) : nullptr;
        return category ? categoryLine(*category) : QString();
    }
    case CategoryTitleRole: {
        const Category* category = m_catalogue ? m_catalogue->categoryOf(channel) : nullptr;
        return category ? category->parsed().name : QString();
    }
    case FavoriteRole:
        return m_catalogue && m_catalogue->isFavorite(channel);
    default:
        return {};
    }
}

QHash<int, QByteArray> ChannelListModel::roleNames() const
{
    return {
        { ChannelIdRole, "channelId" },
        { NameRole, "name" },
        { NumberRole, "number" },
        { QualityRole, "quality" },
        { LogoRole, "logo" },
        { InitialsRole, "initials" },
        { CategoryLineRole, "categoryLine" },
        { CategoryTitleRole, "categoryTitle" },
        { FavoriteRole, "favorite" },
    };
}

void ChannelListModel::setChannels(ChannelList channels)
{
    // The records of the list held here stay alive with it, so equal
    // addresses are the same channels.
    if (std::ranges::equal(channels.items(), m_channels.items()))
        return;
    // Compared before the move below, which replaces the old list and its size.
    const bool countChanges = channels.size() != m_channels.size();
    beginResetModel();
    m_channels = std::move(channels);
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

// Views ask again only for the rows they show.
void ChannelListModel::refreshFavorites()
{
    // An empty list has no valid first or last index to report. With three channels the range runs
    // from row 0 to row 2.
    if (!m_channels.isEmpty())
        Q_EMIT dataChanged(index(0), index(count() - 1), { FavoriteRole });
}

} // namespace orvia
