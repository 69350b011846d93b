#pragma once

#include "services/logo_loader.h"
#include "widgets/network_image_provider.h"

#include <QString>
#include <QUrl>

class QQmlEngine;

namespace orvia {

// The "image://logo/<id>" images: channel logos through one process-wide
// LogoLoader (see NetworkImageProvider), decoded at the size the Image asks for.
class LogoImageProvider : public NetworkImageProvider {
public:
    static inline const QString ProviderId = QStringLiteral("logo");

    explicit LogoImageProvider(LogoLoader* loader);

    // Adds the provider to engine, over the shared loader. UI thread.
    static void install(QQmlEngine& engine);
    // The loader every installed provider uses. UI thread.
    static LogoLoader* sharedLoader();
    // What the shared loader is made with; for tests, before the first
    // install. Later calls change nothing.
    static void setSharedLimits(const LogoLoader::Limits& limits);

    // The image source of a logo address; empty for an empty address.
    static QUrl sourceFor(const QString& logoUrl)
    {
        return NetworkImageProvider::sourceFor(ProviderId, logoUrl);
    }
};

} // namespace orvia
