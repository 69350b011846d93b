#include "config.h"

#include "build_config.h"

namespace orvia {

QString AppConfig::baseUrl()
{
    QString address = QString::fromUtf8(ORVIA_BUILD_BASE_URL);
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

QString AppConfig::appVersion()
{
    return QString::fromUtf8(ORVIA_APP_VERSION);
}

bool AppConfig::isPlaceholderAddress(const QString& address)
{
    return address.endsWith(QLatin1String(".test"));
}

} // namespace orvia
