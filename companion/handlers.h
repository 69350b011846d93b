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

// Routes of the device API under /api/v1. The web panel (/aktivasyon) gets
// its own routes file next to this one.
void installApiRoutes(httplib::Server& server, Database& database, ServiceLimits limits);

} // namespace orvia::companion
