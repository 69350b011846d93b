/*
 * Feeds poster rows to views from one of two stores: the copied m_entries or the on-demand
 * m_source, which takes precedence when set. setMovies() and setSeries() build entries and pass
 * them to setEntries(); it and setSource() update in place when the items match and otherwise go
 * through reset(), which switches between the stores and signals a new count.
 */
#include "state/poster_list_model.h"

#include <algorithm>

namespace orvia {

namespace {

// Each pointer is dereferenced, so none may be null.
template <class Item> std::vector<PosterEntry> rowPostersOf(std::span<const Item* const> items)
{
    std::vector<PosterEntry> entries;
    entries.reserve(items.size());
    for (const Item* item : items)
        entries.push_back(rowPosterOf(*item));
    return entries;
}

// Item id and kind are left out because setEntries() calls this only for rows where sameItems()
// found them equal.
QList<int> changedRoles(const PosterEntry& before, const PosterEntry& after)
{
    QList<int> roles;
    if (before.image != after.image)
        roles << PosterListModel::ImageRole;
    // The title and display roles return the same text in data(), so both are reported.
    if (before.title != after.title)
        roles << PosterListModel::TitleRole << Qt::DisplayRole;
    if (before.subtitle != after.subtitle)
        roles << PosterListModel::SubtitleRole;
    if (before.progress != after.progress)
        roles << PosterListModel::ProgressRole;
    if (before.favorite != after.favorite)
        roles << PosterListModel::FavoriteRole;
    return roles;
}

} // namespace

PosterListModel::PosterListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int PosterListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant PosterListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // With a source this builds a fresh entry per call, so a view asking for five roles of a row
    // builds five.
    const PosterEntry entry = entryAt(index.row());
    switch (role) {
    case ItemIdRole:
        return entry.itemId;
    case KindRole:
        return int(entry.kind);
    case ImageRole:
        return entry.image;
    case TitleRole:
    case Qt::DisplayRole:
        return entry.title;
    case SubtitleRole:
        return entry.subtitle;
    case ProgressRole:
        return entry.progress < 0 ? -1.0 : entry.progress;
    case FavoriteRole:
        return entry.favorite;
    default:
        return {};
    }
}

QHash<int, QByteArray> PosterListModel::roleNames() const
{
    return {
        { ItemIdRole, "itemId" },
        { KindRole, "kind" },
        { ImageRole, "image" },
        { TitleRole, "title" },
        { SubtitleRole, "subtitle" },
        { ProgressRole, "progress" },
        { FavoriteRole, "favorite" },
    };
}

PosterEntry PosterListModel::entryAt(int row) const
{
    if (row < 0 || row >= count())
        return {};
    return m_source ? m_source->entry(std::size_t(row)) : m_entries[std::size_t(row)];
}

bool PosterListModel::sameItems(const std::vector<PosterEntry>& entries) const
{
    return std::ranges::equal(entries, m_entries,
        [](const PosterEntry& a, const PosterEntry& b) { return a.itemId == b.itemId && a.kind == b.kind; });
}

void PosterListModel::setEntries(std::vector<PosterEntry> entries)
{
    // reset() leaves m_entries empty beside a source, so without the m_source test an empty list
    // would count as equal and the source would stay.
    if (!m_source && entries == m_entries)
        return;
    if (!m_source && sameItems(entries)) {
        for (std::size_t row = 0; row < entries.size(); ++row) {
            // Must precede the move below, which replaces the old row. If only the second of two
            // rows became a favourite, a single dataChanged names row 1 and FavoriteRole.
            const QList<int> roles = changedRoles(m_entries[row], entries[row]);
            if (roles.isEmpty())
                continue;
            m_entries[row] = std::move(entries[row]);
            const QModelIndex changed = index(int(row));
            Q_EMIT dataChanged(changed, changed, roles);
        }
        return;
    }
    reset(std::move(entries), nullptr);
}

void PosterListModel::setSource(std::shared_ptr<const PosterSource> source)
{
    if (m_source && source && source->sameItems(*m_source)) {
        m_source = std::move(source);
        // An empty source has no first or last row to name. No roles are passed, which means all
        // of them.
        if (count() > 0)
            Q_EMIT dataChanged(index(0), index(count() - 1));
        return;
    }
    // A null source ends here too and leaves an empty model.
    reset({}, std::move(source));
}

void PosterListModel::reset(std::vector<PosterEntry> entries, std::shared_ptr<const PosterSource> source)
{
    const int before = count();
    beginResetModel();
    m_entries = std::move(entries);
    m_source = std::move(source);
    endResetModel();
    if (count() != before)
        Q_EMIT countChanged();
}

void PosterListModel::setMovies(std::span<const orvia::Movie* const> movies)
{
    setEntries(rowPostersOf(movies));
}

void PosterListModel::setSeries(std::span<const orvia::Series* const> series)
{
    setEntries(rowPostersOf(series));
}

} // namespace orvia
