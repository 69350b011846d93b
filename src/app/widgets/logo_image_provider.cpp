/*
 * Registers logo providers on QML engines, all drawing on one LogoLoader held by a function-local
 * static and made on first request.
 */
#include "widgets/logo_image_provider.h"

#include <QQmlEngine>

namespace orvia {

namespace {

SharedImageLoader<LogoLoader>& shared()
{
    static SharedImageLoader<LogoLoader> loader;
    return loader;
}

} // namespace

LogoImageProvider::LogoImageProvider(LogoLoader* loader)
    : NetworkImageProvider(loader)
{
}

void LogoImageProvider::install(QQmlEngine& engine)
{
    // The engine takes ownership of the provider; the loader stays shared between engines.
    engine.addImageProvider(ProviderId, new LogoImageProvider(sharedLoader()));
}

LogoLoader* LogoImageProvider::sharedLoader()
{
    return shared().get();
}

void LogoImageProvider::setSharedLimits(const LogoLoader::Limits& limits)
{
    shared().setLimits(limits);
}

} // namespace orvia
