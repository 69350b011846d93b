#include "core/address.h"

namespace orvia {

QString withHttpScheme(QString address)
{
    if (!address.startsWith(QLatin1String("http://")) && !address.startsWith(QLatin1String("https://")))
        address.prepend(QLatin1String("http://"));
    return address;
}

} // namespace orvia
