#pragma once

#include "services/image_loader.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQuickAsyncImageProvider>
#include <QString>
#include <QUrl>

#include <optional>

namespace orvia {

// The "image://<provider>/<id>" images of one kind (logos, posters), from
// the provider's addresses through one ImageLoader. The id is the address in
// unpadded base64url, so that no character of it is read as part of the
// image URL (and the address, credentials included, never shows as text in a
// QML warning).
//
// Qt Quick asks for images on its pixmap reader thread; the requests go to
// the loader's thread (the UI thread) as queued calls, and the answer comes
// back as the response's finished(). A picture that cannot be had finishes
// without an error and without a picture, so Image shows nothing, reports
// Ready with an implicit size of 0 and prints no warning: dead artwork is
// ordinary for IPTV lists, and a generated placeholder takes its place.
class NetworkImageProvider : public QQuickAsyncImageProvider {
public:
    explicit NetworkImageProvider(ImageLoader* loader);

    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;

    // The image source of an address for the provider; empty for an empty address.
    static QUrl sourceFor(const QString& providerId, const QString& address);
    // The address back from an id; empty when the id is not one.
    static QUrl addressOf(const QString& id);

protected:
    // The size the loader is asked for, from the size Qt Quick asks for.
    virtual QSize loadSize(const QSize& requested) const { return requested; }

private:
    ImageLoader* m_loader;
};

// The one loader of a kind of picture that every engine's provider shares,
// made on the first get() as a child of the application object (it outlives
// every engine). UI thread.
template <class Loader> class SharedImageLoader {
public:
    Loader* get()
    {
        if (!m_loader) {
            m_loader = m_limits ? new Loader(*m_limits, QCoreApplication::instance())
                                : new Loader(QCoreApplication::instance());
            m_limits.reset();
        }
        return m_loader;
    }
    // What the loader is made with; for tests, before the first get(). Later
    // calls change nothing.
    void setLimits(const typename Loader::Limits& limits)
    {
        if (!m_loader)
            m_limits = limits;
    }

private:
    QPointer<Loader> m_loader;
    std::optional<typename Loader::Limits> m_limits;
};

} // namespace orvia
