#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace orvia::companion {

struct DeviceInfo {
    std::string hardwareId;
    std::string platform;
    std::string model;
    std::string osVersion;
    std::string appVersion;
};

struct Device {
    std::int64_t id = 0;
    std::string code;
    std::string key;
};

struct Registration {
    Device device;
    std::string token; // the only time the token exists outside a hash
};

struct PlaylistFields {
    std::string name;
    std::string type;
    std::string url;
    std::optional<std::string> username;
    std::optional<std::string> password;
    std::optional<std::string> epgUrl;
};

struct Playlist {
    std::int64_t id = 0;
    PlaylistFields fields;
};

// The service's store: devices, their token hashes and their playlists.
// Every statement binds its values; every playlist query is scoped to the
// asking device. One connection, serialised, so a count-then-insert cannot
// race another request.
class Database {
public:
    // Throws std::runtime_error when the file cannot be opened or set up.
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Same hardware id: same device, code and key, a new token, and every
    // older token of the device revoked.
    Registration registerDevice(const DeviceInfo& info);
    std::optional<Device> deviceForToken(const std::string& token);
    // The web panel reaches a device by its code (exact match).
    std::optional<Device> deviceForCode(const std::string& code);

    std::vector<Playlist> playlists(std::int64_t deviceId);
    // Empty when the device already holds `limit` playlists.
    std::optional<Playlist> addPlaylist(std::int64_t deviceId, const PlaylistFields& fields, int limit);
    // Empty when the device has no playlist with that id.
    std::optional<Playlist> updatePlaylist(
        std::int64_t deviceId, std::int64_t id, const PlaylistFields& fields);
    bool deletePlaylist(std::int64_t deviceId, std::int64_t id);

private:
    void execute(const char* sql);
    std::optional<Device> deviceByHardwareId(const std::string& hardwareId);
    std::optional<Playlist> playlist(std::int64_t deviceId, std::int64_t id);

    sqlite3* m_db = nullptr;
    std::mutex m_mutex;
};

} // namespace orvia::companion
