#include "widgets/network_image_provider.h"

#include <QMutex>
#include <QMutexLocker>
#include <QQuickTextureFactory>

#include <atomic>
#include <memory>
#include <utility>

namespace orvia {

namespace {

constexpr auto Base64Options = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

class NetworkImageResponse;

// What a response and the loader's thread share. The response may go (the
// pixmap reader deletes it after finished(), or after cancel()) while the
// loader still holds the answer's callback: the link is cut under the lock.
struct ResponseLink {
    QMutex lock;
    NetworkImageResponse* response = nullptr; // guarded by lock
    std::atomic<bool> withdrawn = false;
    // The loader's ticket; touched on the loader's thread only.
    ImageLoader::Ticket ticket = 0;
};

// One image request of the pixmap reader. Created, cancelled and deleted on
// the reader thread; answered from the loader's thread.
class NetworkImageResponse : public QQuickImageResponse {
public:
    NetworkImageResponse(ImageLoader* loader, const QUrl& url, QSize size)
        : m_link(std::make_shared<ResponseLink>())
        , m_loader(loader)
    {
        m_link->response = this;
        if (url.isEmpty()) {
            finish();
            return;
        }
        QMetaObject::invokeMethod(
            loader,
            [loader, link = m_link, url, size] {
                if (link->withdrawn)
                    return;
                link->ticket = loader->request(url, size, [link](const QImage& image) {
                    QMutexLocker locked(&link->lock);
                    if (link->response)
                        link->response->deliver(image);
                });
            },
            Qt::QueuedConnection);
    }

    ~NetworkImageResponse() override
    {
        const QMutexLocker locked(&m_link->lock);
        m_link->response = nullptr;
    }

    QQuickTextureFactory* textureFactory() const override
    {
        const QMutexLocker locked(&m_link->lock);
        // A null image gives no factory: Image shows nothing, without error.
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }

    // Qt Quick no longer wants the picture: the loader drops the request (and
    // the download, when nobody else waits for it), and finished() lets the
    // reader delete the response.
    void cancel() override
    {
        m_link->withdrawn = true;
        QMetaObject::invokeMethod(
            m_loader,
            [loader = m_loader, link = m_link] {
                if (link->ticket != 0)
                    loader->withdraw(link->ticket);
            },
            Qt::QueuedConnection);
        {
            const QMutexLocker locked(&m_link->lock);
            m_link->response = nullptr;
            if (std::exchange(m_finished, true))
                return;
        }
        // Outside the lock: the reader takes the signal on this thread at
        // once. The loader can no longer reach this response.
        Q_EMIT finished();
    }

    // Called with the link's lock held, on the loader's thread: the lock
    // keeps the reader from deleting the response while the signal goes out
    // (to the reader's thread, queued).
    void deliver(const QImage& image)
    {
        m_image = image;
        finishLocked();
    }

private:
    void finish()
    {
        const QMutexLocker locked(&m_link->lock);
        finishLocked();
    }
    void finishLocked()
    {
        if (m_finished)
            return;
        m_finished = true;
        Q_EMIT finished();
    }

    std::shared_ptr<ResponseLink> m_link;
    ImageLoader* m_loader; // outlives every engine, so every response
    QImage m_image; // guarded by the link's lock
    bool m_finished = false; // guarded by the link's lock
};

} // namespace

NetworkImageProvider::NetworkImageProvider(ImageLoader* loader)
    : m_loader(loader)
{
}

QQuickImageResponse* NetworkImageProvider::requestImageResponse(const QString& id, const QSize& requestedSize)
{
    return new NetworkImageResponse(m_loader, addressOf(id), loadSize(requestedSize));
}

QUrl NetworkImageProvider::sourceFor(const QString& providerId, const QString& address)
{
    if (address.isEmpty())
        return {};
    return QUrl(QStringLiteral("image://") + providerId + QLatin1Char('/')
        + QString::fromLatin1(address.toUtf8().toBase64(Base64Options)));
}

QUrl NetworkImageProvider::addressOf(const QString& id)
{
    const auto decoded = QByteArray::fromBase64Encoding(
        id.toLatin1(), Base64Options | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    return QUrl(QString::fromUtf8(*decoded));
}

} // namespace orvia
