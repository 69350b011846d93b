#include "vod_selection.h"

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

QString vodSelectionSignature(const QString& key, const QString& sortMode, qsizetype hiddenCount,
    bool showAdult, qsizetype favoriteCount)
{
    return key + u'|' + sortMode + u'|' + QString::number(hiddenCount) + (showAdult ? u"true"_s : u"false"_s)
        + QString::number(favoriteCount);
}

} // namespace orvia
