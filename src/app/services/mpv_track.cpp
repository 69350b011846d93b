/*
 * Flattens libmpv's loosely typed track entries into MpvTrack values, keeping their order;
 * anything that is not a list yields no tracks.
 */
#include "services/mpv_track.h"

using namespace Qt::StringLiterals;

namespace orvia {

QList<MpvTrack> tracksOfType(const QVariant& trackList, const QString& type)
{
    QList<MpvTrack> tracks;
    const QVariantList entries = trackList.toList();
    for (const QVariant& entry : entries) {
        const QVariantMap track = entry.toMap();
        if (track.value(u"type"_s).toString() != type)
            continue;
        // A missing title or language becomes an empty string; the entry is still kept.
        tracks.append({ .id = track.value(u"id"_s).toInt(),
            .title = track.value(u"title"_s).toString(),
            .language = track.value(u"lang"_s).toString() });
    }
    return tracks;
}

} // namespace orvia
