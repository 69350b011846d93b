/*
 * Builds the shortcut rows in a fixed order, with counts read from the live catalogue during the
 * call. The list is a snapshot and does not follow later changes.
 */
#include "state/sheet_shortcut.h"

#include "state/live_catalog.h"

namespace orvia {

using namespace Qt::StringLiterals;

QList<SheetShortcut> liveShortcuts(const LiveCatalog& live)
{
    QList<SheetShortcut> shortcuts {
        { LiveCatalog::AllId, u"Tüm kanallar"_s, u"live_tv"_s, int(live.channelCount()) },
        { LiveCatalog::FavoritesId, u"Favoriler"_s, u"star"_s, int(live.favoriteIds().size()) },
        { LiveCatalog::RecentId, u"Son izlenenler"_s, u"history"_s, int(live.recentChannelIds().size()) },
    };
    // The rows above stay even at a count of 0.
    const qsizetype fresh = live.newChannels().size();
    if (fresh > 0)
        shortcuts.append({ LiveCatalog::NewId, u"Yeni eklenenler"_s, u"fiber_new"_s, int(fresh) });
    return shortcuts;
}

} // namespace orvia
