/*
 * Connects the HTTP routes of the API to the database. Each route is wrapped in guarded(), which
 * turns exceptions into a 500; all but registration also pass through authenticated(), which
 * resolves the bearer token to a Device. The handler functions then check path id and body, call
 * the database with that device's id, and write the answer. A helper that returns an empty
 * optional has either answered already, as playlistBody does, or leaves the answer to its caller,
 * as pathId does.
 */
#include "handlers.h"

#include "api_errors.h"
#include "client_address.h"
#include "database.h"
#include "playlist_json.h"
#include "rate_limit.h"

#include <httplib.h>

#include <QJsonArray>

#include <charconv>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace orvia::companion {

namespace {

using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
using DeviceHandler = std::function<void(const Device&, const httplib::Request&, httplib::Response&)>;

// A failure inside a handler answers 500 and logs only what went wrong, never
// the request's body or headers.
Handler guarded(Handler handler)
{
    // The handler is moved into the closure because the returned function outlives this call.
    return [handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
        try {
            handler(request, response);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "orvia-companion: %s %s failed: %s\n", request.method.c_str(),
                request.path.c_str(), error.what());
            sendServerError(response);
        }
    };
}

std::optional<std::string> bearerToken(const httplib::Request& request)
{
    const std::string header = request.get_header_value("Authorization");
    constexpr std::string_view prefix = "Bearer ";
    // The prefix must match exactly, including case and the single space. A header of just "Bearer
    // " is refused too, since no token would be left.
    if (header.size() <= prefix.size() || header.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    return header.substr(prefix.size());
}

// Wraps a handler that needs a device. guarded() sits outermost, so a database error during the
// token lookup also ends as a 500.
Handler authenticated(Database& database, DeviceHandler handler)
{
    return guarded([&database, handler = std::move(handler)](
                       const httplib::Request& request, httplib::Response& response) {
        const std::optional<std::string> token = bearerToken(request);
        const std::optional<Device> device = token ? database.deviceForToken(*token) : std::nullopt;
        // A missing header and an unknown or revoked token get the same 401, so the answer does
        // not tell them apart.
        if (!device) {
            sendUnauthorized(response);
            return;
        }
        handler(*device, request, response);
    });
}

// Usable only on routes whose pattern has a capture group, because matches[1] is that group's
// text.
std::optional<std::int64_t> pathId(const httplib::Request& request)
{
    const std::string text = request.matches[1];
    std::int64_t id = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    // The route lets only digits through, but they may not fit: 9223372036854775808 is one above
    // the largest 64-bit value and gives no id, which callers answer with 404.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return id;
}

QJsonObject deviceJson(const Device& device)
{
    return { { u"device_code"_s, QString::fromStdString(device.code) },
        { u"device_key"_s, QString::fromStdString(device.key) } };
}

std::string textMember(const QJsonObject& body, const QString& name)
{
    // A missing member or one that is not a string becomes an empty string, which still satisfies
    // the NOT NULL columns of the devices table.
    return body.value(name).toString().toStdString();
}

void registerDevice(Database& database, const httplib::Request& request, httplib::Response& response)
{
    const std::optional<QJsonObject> body = parseObject(request.body);
    if (!body) {
        sendMalformedJson(response);
        return;
    }
    const QJsonValue hardwareId = body->value(u"hardware_id"_s);
    // The only member that is required, since it decides whether a device is new or known; a
    // number or a blank text is answered with 422.
    if (!hardwareId.isString() || hardwareId.toString().trimmed().isEmpty()) {
        sendValidationFailed(
            response, { { u"hardware_id"_s, QJsonArray { u"Donanım kimliği gerekli."_s } } });
        return;
    }
    const DeviceInfo info { hardwareId.toString().toStdString(), textMember(*body, u"platform"_s),
        textMember(*body, u"model"_s), textMember(*body, u"os_version"_s),
        textMember(*body, u"app_version"_s) };
    const Registration registration = database.registerDevice(info);
    QJsonObject answer = deviceJson(registration.device);
    // The token is added here and not in deviceJson, because the status route uses that function
    // as well and has no plain token to give.
    answer.insert(u"token"_s, QString::fromStdString(registration.token));
    sendJson(response, 200, answer);
}

// Counted before the body is parsed, so that a flood of bad bodies is limited
// as well; a refused request is not counted.
void registerLimited(AttemptLimiter& registrations, Database& database, const httplib::Request& request,
    httplib::Response& response)
{
    // A wait of zero lets the request go on; a positive one is passed to the client as
    // Retry-After. The client key makes addresses within one IPv6 /64 share a count.
    if (const std::chrono::seconds wait = registrations.tryAttempt(clientKey(request.remote_addr));
        wait.count() > 0) {
        sendRegistrationLimit(response, wait);
        return;
    }
    registerDevice(database, request, response);
}

void listPlaylists(Database& database, const Device& device, httplib::Response& response)
{
    QJsonArray data;
    for (const Playlist& playlist : database.playlists(device.id))
        data.append(playlistJson(playlist));
    sendJson(response, 200, { { u"data"_s, data } });
}

// The body checked into playlist fields; answers 400/422 itself when it fails.
std::optional<PlaylistFields> playlistBody(const httplib::Request& request, httplib::Response& response)
{
    const std::optional<QJsonObject> body = parseObject(request.body);
    if (!body) {
        sendMalformedJson(response);
        return std::nullopt;
    }
    PlaylistInput input = readPlaylist(*body);
    // Errors are checked before the fields are used, so a body with a failed check never reaches
    // the database.
    if (!input.errors.isEmpty()) {
        sendValidationFailed(response, input.errors);
        return std::nullopt;
    }
    return std::move(input.fields);
}

void addPlaylist(Database& database, int limit, const Device& device, const httplib::Request& request,
    httplib::Response& response)
{
    const std::optional<PlaylistFields> fields = playlistBody(request, response);
    if (!fields)
        return;
    // The limit is enforced inside the database call, in one transaction with the insert; checking
    // it here first would let two parallel requests both pass.
    const std::optional<Playlist> created = database.addPlaylist(device.id, *fields, limit);
    if (!created) {
        sendPlaylistLimit(response);
        return;
    }
    sendJson(response, 201, { { u"data"_s, playlistJson(*created) } });
}

void updatePlaylist(
    Database& database, const Device& device, const httplib::Request& request, httplib::Response& response)
{
    // The id is checked before the body, so an unusable id answers 404 even when the body is
    // malformed.
    const std::optional<std::int64_t> id = pathId(request);
    if (!id) {
        sendNotFound(response);
        return;
    }
    const std::optional<PlaylistFields> fields = playlistBody(request, response);
    if (!fields)
        return;
    const std::optional<Playlist> updated = database.updatePlaylist(device.id, *id, *fields);
    // An id that belongs to another device ends here as well, and looks the same to the client as
    // one that does not exist.
    if (!updated) {
        sendNotFound(response);
        return;
    }
    sendJson(response, 200, { { u"data"_s, playlistJson(*updated) } });
}

void deletePlaylist(
    Database& database, const Device& device, const httplib::Request& request, httplib::Response& response)
{
    const std::optional<std::int64_t> id = pathId(request);
    // The database is asked only when the id parsed. Deleting the same playlist a second time
    // answers 404.
    if (!id || !database.deletePlaylist(device.id, *id)) {
        sendNotFound(response);
        return;
    }
    // A 204 carries no body, so the status is set directly and not through sendJson.
    response.status = 204;
}

} // namespace

// Must be called before the server starts listening. The routes keep a reference to the database,
// so it has to outlive the server's last request.
void installApiRoutes(httplib::Server& server, Database& database, ServiceLimits limits)
{
    // Server-wide: the web panel's form posts share the same limit.
    server.set_payload_max_length(ServiceLimits::maxBodyBytes);
    // Method, path and status only: bodies and headers carry tokens and passwords.
    server.set_logger([](const httplib::Request& request, const httplib::Response& response) {
        std::fprintf(stderr, "%s %s %d\n", request.method.c_str(), request.path.c_str(), response.status);
    });

    const std::string base = "/api/v1";
    // The server treats the path as a regular expression: for /api/v1/playlists/42 the group
    // captures "42", which pathId reads.
    const std::string onePlaylist = base + R"(/playlists/(\d+))";
    // Shared ownership keeps the limiter alive after this function returns. std::function may also
    // copy its closure, and all copies must count in the same limiter.
    auto registrations
        = std::make_shared<AttemptLimiter>(limits.registrationsPerAddress, limits.registrationWindow);
    // The one route without authenticated(): a client has no token before it registers, so the
    // limiter guards it instead.
    server.Post(
        base + "/device/register", guarded([&database, registrations](const auto& request, auto& response) {
            registerLimited(*registrations, database, request, response);
        }));
    server.Get(base + "/device/status",
        authenticated(database, [](const Device& device, const auto&, auto& response) {
            sendJson(response, 200, deviceJson(device));
        }));
    server.Get(base + "/playlists",
        authenticated(database, [&database](const Device& device, const auto&, auto& response) {
            listPlaylists(database, device, response);
        }));
    // The limit is copied into the closure because the limits parameter is gone once this function
    // returns.
    server.Post(base + "/playlists",
        authenticated(database,
            [&database, limit = limits.playlistsPerDevice](const Device& device, const auto& request,
                auto& response) { addPlaylist(database, limit, device, request, response); }));
    server.Put(onePlaylist,
        authenticated(database, [&database](const Device& device, const auto& request, auto& response) {
            updatePlaylist(database, device, request, response);
        }));
    server.Delete(onePlaylist,
        authenticated(database, [&database](const Device& device, const auto& request, auto& response) {
            deletePlaylist(database, device, request, response);
        }));
}

} // namespace orvia::companion
