#pragma once

namespace httplib {
class Server;
}

namespace orvia::companion {

class Database;

struct ServiceLimits {
    int playlistsPerDevice = 20;
    static constexpr int maxBodyBytes = 1024 * 1024;
};

// Routes of the device API under /api/v1. The web panel (/aktivasyon) has its
// routes in web_panel.h; main() installs the error answers of both.
void installApiRoutes(httplib::Server& server, Database& database, ServiceLimits limits);

} // namespace orvia::companion
