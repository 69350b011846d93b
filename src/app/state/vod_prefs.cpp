/*
 * Keeps one playlist's favourite and hidden lists in memory and copies every change to the
 * preferences store. The constructor reads the four lists once, and later reads are answered from
 * memory. A change edits the list of its kind first and then hands the whole list to write(),
 * which builds the key from the playlist id and the list's name.
 */
#include "state/vod_prefs.h"

#include "core/logging.h"
#include "services/detached.h"
#include "services/library_prefs.h"
#include "services/prefs_store.h"

namespace orvia {

using namespace Qt::StringLiterals;

namespace {

// These names are part of the stored keys: after a rename, lists saved under the old key are no
// longer found.
constexpr QLatin1StringView FavMovies = "favMovies"_L1;
constexpr QLatin1StringView FavSeries = "favSeries"_L1;
constexpr QLatin1StringView HiddenMovieCats = "hiddenMovieCats"_L1;
constexpr QLatin1StringView HiddenSeriesCats = "hiddenSeriesCats"_L1;

QLatin1StringView favoritesName(VodKind kind)
{
    return kind == VodKind::movies ? FavMovies : FavSeries;
}

QLatin1StringView hiddenName(VodKind kind)
{
    return kind == VodKind::movies ? HiddenMovieCats : HiddenSeriesCats;
}

} // namespace

VodPrefs::VodPrefs(std::shared_ptr<PrefsStore> store, qint64 playlistId)
    : m_store(std::move(store))
    , m_playlistId(playlistId)
{
    // Reads through the store without a null check, so this constructor needs a real store; the
    // default constructor serves the case without one.
    for (const VodKind kind : { VodKind::movies, VodKind::series }) {
        Lists& target = lists(kind);
        target.favorites = m_store->list(LibraryPrefs::keyFor(playlistId, favoritesName(kind)));
        target.hidden = m_store->list(LibraryPrefs::keyFor(playlistId, hiddenName(kind)));
        // Mirrors the list for quick lookups; setHidden() has to change both together.
        target.hiddenSet = QSet<QString>(target.hidden.begin(), target.hidden.end());
    }
}

bool VodPrefs::toggleFavorite(VodKind kind, const QString& id)
{
    QStringList& favorites = lists(kind).favorites;
    const bool marked = !favorites.contains(id);
    if (marked)
        favorites.append(id);
    else
        favorites.removeAll(id);
    write(favoritesName(kind), favorites);
    return marked;
}

void VodPrefs::setHidden(VodKind kind, const QStringList& categoryIds, bool hidden)
{
    Lists& target = lists(kind);
    for (const QString& id : categoryIds) {
        // Ids already in the wanted state are skipped: hiding 5 and 7 while 5 is hidden appends
        // only 7, so the order stays and no id is added twice.
        if (hidden && !target.hiddenSet.contains(id)) {
            target.hidden.append(id);
            target.hiddenSet.insert(id);
        } else if (!hidden && target.hiddenSet.remove(id)) {
            target.hidden.removeAll(id);
        }
    }
    write(hiddenName(kind), target.hidden);
}

void VodPrefs::write(QLatin1StringView name, const QStringList& list)
{
    if (!m_store)
        return;
    startDetached(m_store.get(), m_store->setList(LibraryPrefs::keyFor(m_playlistId, name), list), lcPrefs,
        u"VOD list write"_s);
}

} // namespace orvia
