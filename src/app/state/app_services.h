#pragma once

#include "services/catalog_loader.h"
#include "services/orvia_api.h"
#include "services/reply_ptr.h"
#include "services/storage.h"

#include <QNetworkAccessManager>
#include <QString>

#include <chrono>
#include <memory>

namespace orvia {

class KeyValue;

// What the application state talks to: the companion service client, the
// secure store and the catalogue loader, each client with an HTTP manager of
// its own. The state's parts share one instance, and their coroutines hold a
// reference while they run, so an answer that arrives after the state is gone
// still finds its manager and client. GUI thread only.
struct AppServices {
    struct Settings {
        QString serviceUrl;
        std::chrono::milliseconds serviceTimeLimit;
        // None: the platform's credential store.
        std::shared_ptr<KeyValue> secureBackend;
    };

    explicit AppServices(const Settings& settings)
        : apiHttp(new QNetworkAccessManager)
        , api(apiHttp.get(), settings.serviceUrl, settings.serviceTimeLimit)
        , store(settings.secureBackend)
        , loaderHttp(new QNetworkAccessManager)
        , loader(loaderHttp.get())
    {
    }

    // A manager may be released from within one of its replies' signals.
    std::unique_ptr<QNetworkAccessManager, DeleteLater> apiHttp;
    OrviaApi api;
    SecureStore store;
    std::unique_ptr<QNetworkAccessManager, DeleteLater> loaderHttp;
    CatalogLoader loader;
};

} // namespace orvia
