/*
 * Names a track by the texts it has, with its number as the fallback.
 */
#include "core/track_label.h"

#include <QStringList>

namespace orvia {

using namespace Qt::StringLiterals;

QString trackLabel(int id, const QString& language, const QString& title)
{
    // Tested first, so a language or title passed with this id is ignored.
    if (id == NoTrackId)
        return u"Kapalı"_s;
    QStringList parts;
    for (const QString& part : { language, title })
        if (!part.isEmpty())
            parts.append(part);
    if (parts.isEmpty())
        return u"Parça "_s + QString::number(id);
    return parts.join(u" · "_s);
}

} // namespace orvia
