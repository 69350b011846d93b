/*
 * Chooses the shortcut chips and reduces a selection's inputs to one string, which is compared to
 * tell whether a computed list still holds.
 */
#include "vod_selection.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvia {

QStringList vodShortcutKeys(const QString& selected, bool continues, bool hasFavorites, bool hasRecent)
{
    QStringList keys;
    const auto offer = [&](QStringView key, bool condition) {
        if (condition && selected != key)
            keys.append(key.toString());
    };
    offer(VodContinueKey, continues);
    offer(VodFavoritesKey, hasFavorites);
    offer(VodRecentKey, hasRecent);
    return keys;
}

QString vodSelectionSignature(const QString& key, const QString& sortMode, const QSet<QString>& hidden,
    bool showAdult, const QStringList& favorites)
{
    // A QSet iterates in no fixed order, so the ids are sorted to give equal sets equal text.
    // Favourites keep the caller's order, so reordering them changes the signature.
    QStringList hiddenIds(hidden.cbegin(), hidden.cend());
    hiddenIds.sort();
    return key + u'|' + sortMode + u'|' + QString::number(hiddenIds.size()) + u':' + hiddenIds.join(u',')
        + u'|' + (showAdult ? u"true"_s : u"false"_s) + u'|' + QString::number(favorites.size()) + u':'
        + favorites.join(u',');
}

bool continuesKind(VodKind kind, std::span<const ProgressEntry> entries)
{
    const bool wantSeries = kind == VodKind::series;
    // Stops at the first match; without entries the answer is false for both kinds.
    return std::any_of(entries.begin(), entries.end(),
        [&](const ProgressEntry& entry) { return entry.seriesId.has_value() == wantSeries; });
}

} // namespace orvia
