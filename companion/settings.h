#pragma once

#include <optional>
#include <string>

namespace orvia::companion {

// How the service runs. Each value comes from a command-line flag, else from
// its environment variable, else the default.
struct Settings {
    std::string listenAddress = "127.0.0.1"; // --listen, ORVIA_COMPANION_LISTEN
    int port = 8080; // --port, ORVIA_COMPANION_PORT; 0 picks a free port
    std::string databasePath = "orvia-companion.sqlite"; // --database, ORVIA_COMPANION_DATABASE
    int playlistLimit = 20; // --playlist-limit, ORVIA_COMPANION_PLAYLIST_LIMIT
    std::string tlsCertificate; // --tls-cert, ORVIA_COMPANION_TLS_CERT
    std::string tlsKey; // --tls-key, ORVIA_COMPANION_TLS_KEY
    // Wrong device keys accepted per device code on the web panel within the window.
    int panelAttempts = 5; // --panel-attempts, ORVIA_COMPANION_PANEL_ATTEMPTS
    int panelWindowSeconds = 600; // --panel-window, ORVIA_COMPANION_PANEL_WINDOW
    // Device registrations accepted per client address within the window.
    int registerLimit = 100; // --register-limit, ORVIA_COMPANION_REGISTER_LIMIT
    int registerWindowSeconds = 600; // --register-window, ORVIA_COMPANION_REGISTER_WINDOW

    bool usesTls() const { return !tlsCertificate.empty(); }
};

struct SettingsResult {
    std::optional<Settings> settings;
    std::string error; // set when settings is empty
    bool helpRequested = false;
};

SettingsResult parseSettings(int argc, char** argv);
const char* usageText();

} // namespace orvia::companion
