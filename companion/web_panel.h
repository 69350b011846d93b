#pragma once

#include <chrono>
#include <string>

namespace httplib {
class Server;
struct Response;
} // namespace httplib

namespace orvia::companion {

class Database;

struct PanelOptions {
    int playlistLimit = 20;
    int maxFailures = 5; // wrong device keys per device code within failureWindow
    std::chrono::seconds failureWindow { 600 };
    bool secureCookie = false; // the service itself speaks HTTPS
};

// The web panel: GET /aktivasyon?code=CODE shows a form with which a playlist
// is added to that device once its device key is given; POST /aktivasyon
// takes the form. It only adds playlists and never shows a stored one's
// password. The server's body limit (ServiceLimits::maxBodyBytes) applies.
void installPanelRoutes(httplib::Server& server, Database& database, PanelOptions options);

bool isPanelPath(const std::string& path);
// An HTML page for an error answer the HTTP layer made itself on a panel path.
void completePanelErrorAnswer(httplib::Response& response);

} // namespace orvia::companion
