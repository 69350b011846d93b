// orvia-provider: a local IPTV provider for development, tests and demos.
// Serves an M3U list and an Xtream API over a small catalogue whose streams
// are media made once with ffmpeg (see README).
#include "catalogue.h"
#include "media_library.h"
#include "provider_options.h"
#include "provider_server.h"

#include <httplib.h>

#include <QCoreApplication>
#include <QUrl>

#include <csignal>
#include <cstdio>

#include <sys/socket.h>

using namespace Qt::StringLiterals;

namespace {

httplib::Server* runningServer = nullptr;
orvia::provider::Provider* runningProvider = nullptr;

// The server waits for its workers when it stops, and a live .ts answer keeps
// its worker until the client leaves: those answers are told to end first.
void stopOnSignal(int)
{
    if (runningProvider)
        runningProvider->stopStreaming();
    if (runningServer)
        runningServer->stop();
}

void printAddresses(const orvia::provider::ProviderOptions& options, int port)
{
    const QByteArray base = "http://" + options.host.toUtf8() + ':' + QByteArray::number(port);
    const QByteArray user = options.username.toUtf8();
    const QByteArray password = options.password.toUtf8();
    // Tests and scripts read the port from the first line.
    std::printf("orvia-provider listening on %s\n", base.constData());
    std::printf("M3U: %s/get.php?username=%s&password=%s&type=m3u_plus&output=m3u8\n", base.constData(),
        QUrl::toPercentEncoding(options.username).constData(),
        QUrl::toPercentEncoding(options.password).constData());
    std::printf(
        "Xtream: server %s user %s password %s\n", base.constData(), user.constData(), password.constData());
    if (options.catalogueEntries > 0)
        std::printf(
            "Large catalogue: %s/catalogue.m3u (%d entries)\n", base.constData(), options.catalogueEntries);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    using namespace orvia::provider;
    // Needed by QProcess (the ffmpeg runs); no event loop runs.
    QCoreApplication application(argc, argv);
    const OptionsResult parsed = parseOptions(argc, argv);
    if (!parsed.options) {
        std::fputs(usageText(), parsed.helpRequested ? stdout : stderr);
        if (!parsed.error.isEmpty())
            std::fprintf(stderr, "orvia-provider: %s\n", qPrintable(parsed.error));
        return parsed.helpRequested ? 0 : 2;
    }
    const ProviderOptions& options = *parsed.options;

    MediaLibrary media(options.mediaDir + u"/v1"_s);
    const Catalogue catalogue = demoCatalogue();
    if (!media.prepare(catalogue)) {
        std::fprintf(stderr, "orvia-provider: %s\n", qPrintable(media.error()));
        return 1;
    }
    if (options.prepareOnly)
        return 0;

    Provider provider(options, catalogue, media);
    httplib::Server server;
    server.set_tcp_nodelay(true);
    // Without the library's SO_REUSEPORT: a second provider must fail to bind
    // instead of taking part of the connections.
    server.set_socket_options([](int socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    // Live .ts connections hold a worker for as long as they play.
    server.new_task_queue = [] { return new httplib::ThreadPool(32); };
    provider.install(server);

    const std::string host = options.host.toStdString();
    const int port = options.port == 0 ? server.bind_to_any_port(host)
                                       : (server.bind_to_port(host, options.port) ? options.port : -1);
    if (port <= 0) {
        std::fprintf(stderr, "orvia-provider: cannot listen on %s:%d\n", host.c_str(), options.port);
        return 1;
    }
    provider.setListeningPort(port);
    printAddresses(options, port);

    runningProvider = &provider;
    runningServer = &server;
    std::signal(SIGINT, stopOnSignal);
    std::signal(SIGTERM, stopOnSignal);
    const bool clean = server.listen_after_bind();
    runningServer = nullptr;
    runningProvider = nullptr;
    return clean ? 0 : 1;
}
