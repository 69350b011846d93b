#pragma once

#include "services/logo_loader.h"

#include <QQuickAsyncImageProvider>
#include <QString>
#include <QUrl>

class QQmlEngine;

namespace orvia {

// The "image://logo/<id>" images: channel logos from the provider's
// addresses through one process-wide LogoLoader. The id is the address in
// unpadded base64url, so that no character of it is read as part of the
// image URL (and the address, credentials included, never shows as text in a
// QML warning).
//
// Qt Quick asks for images on its pixmap reader thread; the requests go to
// the loader's thread (the UI thread) as queued calls, and the answer comes
// back as the response's finished(). A logo that cannot be had finishes
// without an error and without a picture, so Image shows nothing, reports
// Ready with an implicit size of 0 and prints no warning: a dead logo is
// ordinary for IPTV lists, and the fallback tile takes its place.
class LogoImageProvider : public QQuickAsyncImageProvider {
public:
    static inline const QString ProviderId = QStringLiteral("logo");

    explicit LogoImageProvider(LogoLoader* loader);

    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;

    // Adds the provider to engine, over the shared loader. UI thread.
    static void install(QQmlEngine& engine);
    // The loader every installed provider uses, made on the first call as a
    // child of the application object (it outlives every engine). UI thread.
    static LogoLoader* sharedLoader();
    // What the shared loader is made with; for tests, before the first
    // install. Later calls change nothing.
    static void setSharedLimits(const LogoLoader::Limits& limits);

    // The image source of a logo address; empty for an empty address.
    static QUrl sourceFor(const QString& logoUrl);
    // The address back from an id; empty when the id is not one.
    static QUrl addressOf(const QString& id);

private:
    LogoLoader* m_loader;
};

} // namespace orvia
