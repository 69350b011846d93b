#include "database.h"
#include "handlers.h"
#include "settings.h"

#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>

namespace {

httplib::Server* runningServer = nullptr;

void stopOnSignal(int)
{
    if (runningServer)
        runningServer->stop();
}

std::unique_ptr<httplib::Server> makeServer(const orvia::companion::Settings& settings)
{
    if (settings.usesTls())
        return std::make_unique<httplib::SSLServer>(settings.tlsCertificate.c_str(), settings.tlsKey.c_str());
    return std::make_unique<httplib::Server>();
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
        installApiRoutes(*server, database, { settings.playlistLimit });

        const int port = settings.port == 0
            ? server->bind_to_any_port(settings.listenAddress)
            : (server->bind_to_port(settings.listenAddress, settings.port) ? settings.port : -1);
        if (port <= 0) {
            std::fprintf(stderr, "orvia-companion: cannot listen on %s:%d\n", settings.listenAddress.c_str(),
                settings.port);
            return 1;
        }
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
