#pragma once

#include "core/models.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace orvia {

class PrefsStore;

// The VOD lists of one playlist: favourite movies and series (ids in the
// order they were marked) and hidden movie and series categories, stored as
// lists of texts under "pl.<id>.favMovies", ".favSeries", ".hiddenMovieCats"
// and ".hiddenSeriesCats" in the preferences store the live lists use. Each
// change writes its whole list without waiting; a failed write is logged and
// the memory keeps the change. Without a store (before the first load) the
// lists are empty and changes stay in memory. GUI thread only.
class VodPrefs {
public:
    VodPrefs() = default;
    // The four lists of playlistId as stored now; absent keys give empty lists.
    VodPrefs(std::shared_ptr<PrefsStore> store, qint64 playlistId);

    bool hasStore() const { return m_store != nullptr; }

    const QStringList& favorites(VodKind kind) const { return lists(kind).favorites; }
    bool isFavorite(VodKind kind, const QString& id) const { return favorites(kind).contains(id); }
    // Marks id, or unmarks it when it was marked; true when it is marked afterwards.
    bool toggleFavorite(VodKind kind, const QString& id);

    // In the order the categories were hidden.
    const QStringList& hiddenIds(VodKind kind) const { return lists(kind).hidden; }
    const QSet<QString>& hidden(VodKind kind) const { return lists(kind).hiddenSet; }
    void setHidden(VodKind kind, const QStringList& categoryIds, bool hidden);

private:
    struct Lists {
        QStringList favorites;
        QStringList hidden;
        QSet<QString> hiddenSet;
    };

    Lists& lists(VodKind kind) { return kind == VodKind::movies ? m_movies : m_series; }
    const Lists& lists(VodKind kind) const { return kind == VodKind::movies ? m_movies : m_series; }
    void write(QLatin1StringView name, const QStringList& list);

    std::shared_ptr<PrefsStore> m_store;
    qint64 m_playlistId = 0;
    Lists m_movies;
    Lists m_series;
};

} // namespace orvia
