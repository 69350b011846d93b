#include "api_errors.h"
#include "database.h"
#include "handlers.h"
#include "settings.h"
#include "web_panel.h"

#include <httplib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>

#include <sys/socket.h>

namespace {

httplib::Server* runningServer = nullptr;

void stopOnSignal(int)
{
    if (runningServer)
        runningServer->stop();
}

// The listening socket, as the socket options hook saw it while binding.
int listeningSocket = -1;

std::unique_ptr<httplib::Server> makeServer(const orvia::companion::Settings& settings)
{
    std::unique_ptr<httplib::Server> server = settings.usesTls()
        ? std::make_unique<httplib::SSLServer>(settings.tlsCertificate.c_str(), settings.tlsKey.c_str())
        : std::make_unique<httplib::Server>();
    // An answer leaves in two writes, headers then body; with Nagle's
    // algorithm the body waits for the client's delayed ACK, 40 ms each time.
    server->set_tcp_nodelay(true);
    // In place of the library's default, which adds SO_REUSEPORT: with it a
    // second service binds the same port and takes part of the connections.
    server->set_socket_options([](int socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        listeningSocket = socket;
    });
    return server;
}

// The library listens with room for 5 pending connections: in a burst the
// kernel drops the others and their clients retry only a second later.
void widenListenQueue()
{
    if (listeningSocket >= 0)
        ::listen(listeningSocket, SOMAXCONN);
}

} // namespace

int main(int argc, char** argv)
{
    using namespace orvia::companion;
    const SettingsResult parsed = parseSettings(argc, argv);
    if (!parsed.settings) {
        std::fputs(usageText(), parsed.helpRequested ? stdout : stderr);
        if (!parsed.error.empty())
            std::fprintf(stderr, "orvia-companion: %s\n", parsed.error.c_str());
        return parsed.helpRequested ? 0 : 2;
    }
    const Settings& settings = *parsed.settings;
    try {
        Database database(settings.databasePath);
        std::unique_ptr<httplib::Server> server = makeServer(settings);
        if (!server->is_valid()) {
            std::fprintf(stderr, "orvia-companion: cannot load the TLS certificate or key\n");
            return 1;
        }
        installApiRoutes(*server, database,
            { settings.playlistLimit, settings.registerLimit,
                std::chrono::seconds(settings.registerWindowSeconds) });
        installPanelRoutes(*server, database,
            { settings.playlistLimit, settings.panelAttempts,
                std::chrono::seconds(settings.panelWindowSeconds), settings.usesTls() });
        // Answers the HTTP layer makes itself (unknown route, body too large)
        // as a page on the panel's paths and as the JSON envelope elsewhere.
        server->set_error_handler([](const httplib::Request& request, httplib::Response& response) {
            if (isPanelPath(request.path))
                completePanelErrorAnswer(response);
            else
                completeErrorAnswer(response);
        });

        const int port = settings.port == 0
            ? server->bind_to_any_port(settings.listenAddress)
            : (server->bind_to_port(settings.listenAddress, settings.port) ? settings.port : -1);
        if (port <= 0) {
            std::fprintf(stderr, "orvia-companion: cannot listen on %s:%d\n", settings.listenAddress.c_str(),
                settings.port);
            return 1;
        }
        widenListenQueue();
        // Tests and scripts read the chosen port from this line.
        std::printf("orvia-companion listening on %s://%s:%d\n", settings.usesTls() ? "https" : "http",
            settings.listenAddress.c_str(), port);
        std::fflush(stdout);

        runningServer = server.get();
        std::signal(SIGINT, stopOnSignal);
        std::signal(SIGTERM, stopOnSignal);
        const bool clean = server->listen_after_bind();
        runningServer = nullptr;
        return clean ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "orvia-companion: %s\n", error.what());
        return 1;
    }
}
