/*
 * Serves a web form on one path and turns a posted one into a playlist of a device. A GET looks up
 * the device code and answers with a form whose token is bound to that code and to an id kept in a
 * browser cookie. A POST passes a chain of checks, from content type and origin through token,
 * attempt limit and device key to the field rules, and the first that fails decides the answer.
 * Both handlers work on one shared Panel, and their pages go out through sendPage, which adds the
 * common headers.
 */
#include "web_panel.h"

#include "database.h"
#include "form_token.h"
#include "html.h"
#include "identity.h"
#include "panel_page.h"
#include "playlist_json.h"
#include "rate_limit.h"

#include <httplib.h>

#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>
#include <exception>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace orvia::companion {

namespace {

// Also the cookie's Path and the prefix isPanelPath tests, so the three move together.
constexpr const char* panelPath = "/aktivasyon";
constexpr const char* cookieName = "orvia_panel";
constexpr const char* requiredField = "Zorunlu alan";

using Fields = std::map<std::string, std::string>;

// State behind both routes. The server runs handlers on several worker threads, so two requests
// can use the same Panel at once.
struct Panel {
    Panel(Database& database, PanelOptions options)
        : database(database)
        , options(options)
        , failures(options.maxFailures, options.failureWindow)
    {
    }

    // Not owned: the database must outlive the handlers registered on the server.
    Database& database;
    PanelOptions options;
    FormTokens tokens;
    // Keyed by device code, not by client. With the default options a code gets 5 wrong keys in
    // 600 seconds.
    AttemptLimiter failures;
};

void setPanelHeaders(httplib::Response& response)
{
    // Only inline styles load. A script, image or stylesheet file added to the page stays blocked
    // until this policy names it.
    response.set_header("Content-Security-Policy",
        "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; frame-ancestors 'none'; "
        "base-uri 'none'");
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("X-Frame-Options", "DENY");
    // Not no-referrer: under it browsers send "Origin: null" with the form's
    // own post, and the origin check below could no longer tell it from a
    // foreign page. The page has no links or assets of other sites.
    response.set_header("Referrer-Policy", "same-origin");
    // The form carries a token and the user's typed values, which no cache should keep.
    response.set_header("Cache-Control", "no-store");
}

void sendPage(httplib::Response& response, int status, const std::string& html)
{
    response.status = status;
    setPanelHeaders(response);
    response.set_content(html, "text/html; charset=utf-8");
}

void sendNotice(httplib::Response& response, int status, const std::string& heading,
    const std::string& message, const std::string& code = {})
{
    sendPage(response, status, noticePage(heading, message, code));
}

// Cuts ASCII white space from both ends and returns an owned copy, so the argument may be a
// temporary. Blank text gives an empty string.
std::string trimmed(std::string_view text)
{
    constexpr std::string_view spaces = " \t\r\n\f\v";
    const std::size_t first = text.find_first_not_of(spaces);
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(spaces);
    // For " a b " first is 1 and last is 3, so three characters remain: "a b".
    return std::string(text.substr(first, last - first + 1));
}

// A missing field reads as an empty one, so callers handle both as blank.
std::string field(const Fields& fields, const std::string& name)
{
    const auto found = fields.find(name);
    return found == fields.end() ? std::string() : found->second;
}

// Walks the header's pairs and returns the first whose name matches exactly, or an empty string.
// In "a=1; b=2" the first pair ends at 3, the next starts at 4 as " b=2", and trimming drops its
// space.
std::string cookieValue(const httplib::Request& request, std::string_view name)
{
    const std::string header = request.get_header_value("Cookie");
    std::size_t start = 0;
    while (start < header.size()) {
        std::size_t end = header.find(';', start);
        if (end == std::string::npos)
            end = header.size();
        const std::string pair = trimmed(std::string_view(header).substr(start, end - start));
        const std::size_t eq = pair.find('=');
        // Split at the first '=', so a value may itself contain one. An entry without '=' is
        // skipped.
        if (eq != std::string::npos && std::string_view(pair).substr(0, eq) == name)
            return pair.substr(eq + 1);
        start = end + 1;
    }
    return {};
}

// The browser's id from its cookie, or a new one set on this answer.
std::string browserIdFor(const Panel& panel, const httplib::Request& request, httplib::Response& response)
{
    std::string id = cookieValue(request, cookieName);
    // Only text that passes isBrowserId goes on into a token; other cookie values are replaced by
    // a new id.
    if (isBrowserId(id))
        return id;
    id = newBrowserId();
    // The cookie is given the lifetime of a form token, in the whole seconds Max-Age takes.
    const auto maxAge = std::chrono::duration_cast<std::chrono::seconds>(FormTokens::lifetime).count();
    // SameSite=Strict keeps the cookie off posts started by another site. Such a post gets a new
    // id here, which its token was not issued for.
    std::string cookie = std::string(cookieName) + '=' + id + "; Path=" + panelPath
        + "; Max-Age=" + std::to_string(maxAge) + "; HttpOnly; SameSite=Strict";
    // Set only when the service speaks HTTPS: over plain HTTP browsers drop a Secure cookie, and
    // each post would then arrive without its id.
    if (panel.options.secureCookie)
        cookie += "; Secure";
    response.set_header("Set-Cookie", cookie);
    return id;
}

// substr clamps to the text's length, so a text shorter than the prefix compares unequal instead
// of throwing.
bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// A browser names the page a form was sent from in Origin (Referer when it
// sends no Origin). Either, when present, must be this service as the
// browser reached it. "null" (an opaque origin, e.g. a sandboxed frame of
// another site) is refused.
bool fromOwnPage(const httplib::Request& request)
{
    const std::string host = request.get_header_value("Host");
    // Host carries no scheme, so both are accepted. Without a Host nothing matches.
    const auto ownOrigin = [&host](std::string_view origin) {
        return !host.empty() && (origin == "http://" + host || origin == "https://" + host);
    };
    // Origin alone decides when it is present; Referer is not consulted then.
    if (request.has_header("Origin"))
        return ownOrigin(request.get_header_value("Origin"));
    if (request.has_header("Referer")) {
        const std::string referer = request.get_header_value("Referer");
        for (const char* scheme : { "http://", "https://" }) {
            const std::string own = scheme + host;
            if (startsWith(referer, own)
                && (referer.size() == own.size() || referer[own.size()] == '/' || referer[own.size()] == '?'))
                return !host.empty();
        }
        return false;
    }
    // With neither header the request goes on, and the form token still has to match.
    return true;
}

// Media types ignore case, and parameters such as "; charset=UTF-8" may follow. Any other
// character right after the type is refused.
bool isFormPost(const httplib::Request& request)
{
    std::string type = request.get_header_value("Content-Type");
    for (char& c : type)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    const std::string_view expected = "application/x-www-form-urlencoded";
    return startsWith(type, expected) && (type.size() == expected.size() || type[expected.size()] == ';');
}

// Compared as hashes: equal length, so the time taken says nothing about the key.
bool keyMatches(const std::string& typed, const std::string& stored)
{
    return sameText(tokenHash(typed), tokenHash(stored));
}

// Gives the user's entries back for correction. The key and password are left out, so they must be
// typed again.
PanelForm echoedForm(const Fields& fields, const std::string& code)
{
    PanelForm form;
    form.code = code;
    form.type = field(fields, "type");
    form.name = field(fields, "name");
    form.url = field(fields, "url");
    form.username = field(fields, "username");
    return form;
}

// The app's form rules: required fields must not be blank; the address gets
// "http://" unless it starts with "http://" or "https://"; name, address and
// user name are trimmed, the password is kept as typed; an empty name is
// "Listem"; M3U playlists have no user name or password. Then the API's own
// checks. Fills form.fieldErrors and returns nothing when a check fails.
std::optional<PlaylistFields> playlistFromForm(const Fields& fields, PanelForm& form)
{
    const std::string type = field(fields, "type");
    const bool xtream = type == "xtream";
    std::string url = trimmed(field(fields, "url"));
    const std::string username = trimmed(field(fields, "username"));
    const std::string password = field(fields, "password");
    if (url.empty())
        form.fieldErrors["url"] = requiredField;
    if (xtream && username.empty())
        form.fieldErrors["username"] = requiredField;
    if (xtream && trimmed(password).empty())
        form.fieldErrors["password"] = requiredField;
    // Blank fields are reported alone; the checks below rely on a non-empty address.
    if (!form.fieldErrors.empty())
        return std::nullopt;

    if (!startsWith(url, "http://") && !startsWith(url, "https://"))
        url = "http://" + url;
    std::string name = trimmed(field(fields, "name"));
    if (name.empty())
        name = "Listem";
    // The form is rebuilt as the JSON body readPlaylist takes, so its checks need no second copy
    // here.
    QJsonObject body { { u"name"_s, QString::fromStdString(name) },
        { u"type"_s, QString::fromStdString(type) }, { u"url"_s, QString::fromStdString(url) },
        { u"epg_url"_s, QJsonValue(QJsonValue::Null) } };
    // A default QJsonValue is null, so credentials posted with another type are dropped.
    body.insert(u"username"_s, xtream ? QJsonValue(QString::fromStdString(username)) : QJsonValue());
    body.insert(u"password"_s, xtream ? QJsonValue(QString::fromStdString(password)) : QJsonValue());
    PlaylistInput input = readPlaylist(body);
    // Each key holds an array of messages, of which the form shows the first.
    for (auto it = input.errors.constBegin(); it != input.errors.constEnd(); ++it)
        form.fieldErrors[it.key().toStdString()] = it.value().toArray().first().toString().toStdString();
    if (!form.fieldErrors.empty())
        return std::nullopt;
    return std::move(input.fields);
}

// The device is looked up before the cookie is made, so a missing or unknown code sets no cookie
// and gets no token.
void showForm(Panel& panel, const httplib::Request& request, httplib::Response& response)
{
    if (!request.has_param("code") || request.get_param_value("code").empty()) {
        sendNotice(response, 400, "Cihaz kodu eksik",
            "Bu sayfayı uygulamadaki QR kodunu okutarak veya ekrandaki adresle aç.");
        return;
    }
    const std::string code = request.get_param_value("code");
    if (!panel.database.deviceForCode(code)) {
        sendNotice(response, 404, "Cihaz bulunamadı",
            "Bu cihaz kodu kayıtlı değil. Kodu uygulamadaki ekrandan kontrol et.");
        return;
    }
    PanelForm form;
    form.code = code;
    form.token = panel.tokens.issue(code, browserIdFor(panel, request, response));
    sendPage(response, 200, formPage(form));
}

// Until the device is known a failure gets a bare notice; after that most failures return the
// filled form. The token is checked before the attempt limit, so an expired form costs no attempt.
void takeForm(Panel& panel, const httplib::Request& request, httplib::Response& response)
{
    if (!isFormPost(request)) {
        sendNotice(response, 415, "Form gönderilemedi",
            "Form beklenen biçimde gelmedi. Sayfayı yenileyip tekrar dene.");
        return;
    }
    if (!fromOwnPage(request)) {
        sendNotice(response, 403, "İstek reddedildi", "Bu form yalnızca kendi sayfasından gönderilebilir.");
        return;
    }
    const std::optional<Fields> fields = parseFormBody(request.body);
    if (!fields) {
        sendNotice(
            response, 400, "Form okunamadı", "Form verisi bozuk geldi. Sayfayı yenileyip tekrar dene.");
        return;
    }
    const std::string code = field(*fields, "code");
    // An empty code is not looked up. It answers 400, an unknown one 404, with the same text.
    const std::optional<Device> device = code.empty() ? std::nullopt : panel.database.deviceForCode(code);
    if (!device) {
        sendNotice(response, code.empty() ? 400 : 404, "Cihaz bulunamadı",
            "Bu cihaz kodu kayıtlı değil. Kodu uygulamadaki ekrandan kontrol et.");
        return;
    }
    PanelForm form = echoedForm(*fields, code);
    const std::string browserId = browserIdFor(panel, request, response);
    // Issued before the old token is checked, so any form sent back below can be submitted again.
    // If the cookie was gone, browserIdFor has just made a new id; the posted token fails, and the
    // next submit carries a matching pair.
    form.token = panel.tokens.issue(code, browserId);
    if (!panel.tokens.verify(field(*fields, "csrf"), code, browserId)) {
        form.notice = "Formun süresi doldu. Bilgileri kontrol edip tekrar gönder.";
        sendPage(response, 403, formPage(form));
        return;
    }
    // Counted as a failure before the key is checked; a right key clears it.
    if (const std::chrono::seconds wait = panel.failures.tryAttempt(code); wait.count() > 0) {
        // A wait of zero means the attempt was admitted. While the limit holds, a right key is
        // refused too, since it is not looked at yet.
        response.set_header("Retry-After", std::to_string(wait.count()));
        sendNotice(response, 429, "Çok fazla deneme",
            "Çok fazla hatalı deneme. Birkaç dakika sonra tekrar dene.", code);
        return;
    }
    if (!keyMatches(trimmed(field(*fields, "key")), device->key)) {
        form.notice = "Cihaz anahtarı hatalı. Uygulamadaki ekranda görünen anahtarı gir.";
        form.fieldErrors["key"] = "Anahtar eşleşmedi";
        sendPage(response, 403, formPage(form));
        return;
    }
    // Done before the field checks, so mistakes in the playlist fields do not count as wrong keys.
    panel.failures.clear(code);

    const std::optional<PlaylistFields> playlist = playlistFromForm(*fields, form);
    if (!playlist) {
        form.notice = "Bilgileri kontrol edip tekrar gönder.";
        sendPage(response, 422, formPage(form));
        return;
    }
    // The limit goes along with the insert instead of being counted here first; an empty result is
    // answered as limit reached.
    const std::optional<Playlist> created
        = panel.database.addPlaylist(device->id, *playlist, panel.options.playlistLimit);
    if (!created) {
        form.notice
            = "Bu cihazda playlist limitine ulaşıldı. Yeni bir playlist eklemek için uygulamadan birini sil.";
        sendPage(response, 409, formPage(form));
        return;
    }
    // Shows the name from the created playlist, which is "Listem" when the field was left empty.
    sendPage(response, 200, successPage(code, created->fields.name, created->fields.type));
}

// Wraps a handler so that a std::exception becomes a logged 500 page. The closure holds a share of
// the Panel, which keeps it alive as long as the route.
httplib::Server::Handler guarded(
    std::shared_ptr<Panel> panel, void (*handler)(Panel&, const httplib::Request&, httplib::Response&))
{
    return [panel = std::move(panel), handler](const httplib::Request& request, httplib::Response& response) {
        try {
            handler(*panel, request, response);
        } catch (const std::exception& error) {
            // request.path has no query string, which is where a GET carries the device code.
            std::fprintf(stderr, "orvia-companion: %s %s failed: %s\n", request.method.c_str(),
                request.path.c_str(), error.what());
            // Drops what the handler set before it threw, such as Set-Cookie. set_header adds
            // rather than replaces, so leftover page headers would appear twice.
            response.headers.clear();
            sendNotice(response, 500, "Sunucu hatası", "Bir sorun oluştu. Biraz sonra tekrar dene.");
        }
    };
}

} // namespace

void installPanelRoutes(httplib::Server& server, Database& database, PanelOptions options)
{
    auto panel = std::make_shared<Panel>(database, options);
    server.Get(panelPath, guarded(panel, &showForm));
    server.Post(panelPath, guarded(panel, &takeForm));
}

// Matches "/aktivasyon" and "/aktivasyon/x", but not "/aktivasyonx".
bool isPanelPath(const std::string& path)
{
    return path == panelPath || startsWith(path, std::string(panelPath) + '/');
}

void completePanelErrorAnswer(httplib::Response& response)
{
    // A body means a handler has already written its page. Without this test the 404 for an
    // unknown device would turn into the one for an unknown address.
    if (!response.body.empty())
        return;
    switch (response.status) {
    // The size in the text is a literal and does not follow a change of the server's body limit.
    case 413:
        sendNotice(response, 413, "Form çok büyük", "Gönderilen form çok büyük (en fazla 1 MB).");
        break;
    case 404:
        sendNotice(response, 404, "Sayfa bulunamadı", "Bu adreste bir sayfa yok.");
        break;
    case 405:
        sendNotice(
            response, 405, "İstek desteklenmiyor", "Bu sayfa yalnızca açılır veya form ile gönderilir.");
        break;
    default:
        sendNotice(response, response.status, "İstek işlenemedi", "Sayfayı yenileyip tekrar dene.");
        break;
    }
}

} // namespace orvia::companion
