/*
 * Collects only the parts that apply, so the separator appears just when there are two of them.
 */
#include "core/poster_subtitle.h"

#include <QStringList>

namespace orvia {

using namespace Qt::StringLiterals;

QString posterRowSubtitle(std::optional<int> year, bool isSeries)
{
    QStringList parts;
    if (year)
        parts << QString::number(*year);
    if (isSeries)
        parts << u"Dizi"_s;
    return parts.join(u" · "_s);
}

} // namespace orvia
