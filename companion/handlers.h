#pragma once

#include <chrono>

namespace httplib {
class Server;
}

namespace orvia::companion {

class Database;

struct ServiceLimits {
    int playlistsPerDevice = 20;
    // Registrations per client address (see clientKey) within the window,
    // whatever their outcome: a malformed or refused one costs work too.
    int registrationsPerAddress = 100;
    std::chrono::seconds registrationWindow { 600 };
    static constexpr int maxBodyBytes = 1024 * 1024;
};

// Routes of the device API under /api/v1. The web panel (/aktivasyon) has its
// routes in web_panel.h; main() installs the error answers of both.
void installApiRoutes(httplib::Server& server, Database& database, ServiceLimits limits);

} // namespace orvia::companion
