/*
 * Serves scripted HTTP answers on loopback and keeps log output, so a test can steer a server from
 * inside its own process. Each fake installs one handler on its own server, and that handler
 * decides from member fields which the test may change between requests. FakeCompanion checks in a
 * fixed order (unreachable, override, registration, token, playlists), so an earlier step hides
 * the later ones; all accepted tokens share one list of playlists. FakeXtream finds the account by
 * path prefix, then the action in the query. LogCapture has static state that lasts for the whole
 * process and is not cleared between tests.
 */
#pragma once

// Loopback stand-ins for what the application state talks to: the companion
// service (a small stateful fake over FixtureHttpServer), M3U and Xtream
// providers, and a capture of every log line. Shared by the state and gate tests.

#include "core/models.h"
#include "fixture_http_server.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <chrono>
#include <optional>

namespace state_test {

using orvia::testing::FixtureHttpServer;
using orvia::testing::RecordedRequest;
using orvia::testing::ScriptedResponse;
using namespace Qt::StringLiterals;

// An array is written as an array; anything else goes through toObject(), which gives an empty
// object for a string or null, so those come out as {}.
inline QByteArray jsonBytes(const QJsonValue& value)
{
    return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

// One playlist as the service stores it.
inline QJsonObject playlistJson(qint64 id, const QString& name, const QString& url,
    const QString& type = u"m3u"_s, const std::optional<QString>& username = std::nullopt,
    const std::optional<QString>& password = std::nullopt)
{
    // A missing text keeps its key in the object, as JSON null; a present but empty text stays an
    // empty string.
    const auto orNull = [](const std::optional<QString>& text) {
        return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
    };
    // Ids travel as JSON doubles, which hold whole numbers exactly up to 2^53; serve() turns them
    // back into qint64 to compare them.
    return QJsonObject { { u"id"_s, double(id) }, { u"name"_s, name }, { u"type"_s, type }, { u"url"_s, url },
        { u"username"_s, orNull(username) }, { u"password"_s, orNull(password) },
        { u"epg_url"_s, QJsonValue(QJsonValue::Null) } };
}

// An M3U playlist of channels named in order, all in group "TR: Haber".
inline QByteArray m3u(const QStringList& names)
{
    QByteArray text = "#EXTM3U\n";
    // Addresses are numbered by place in the list, so two names end in /1.ts and /2.ts, and equal
    // names still get different addresses. An empty list leaves just the header line.
    int position = 0;
    for (const QString& name : names)
        text += "#EXTINF:-1 group-title=\"TR: Haber\"," + name.toUtf8() + "\nhttp://stream.example/"
            + QByteArray::number(++position) + ".ts\n";
    return text;
}

// The companion service: registers devices, answers the status of a device
// with an accepted token and keeps each device's playlists. Tokens are
// "tok-secret-" + a number, so that a log line holding one is easy to find.
class FakeCompanion {
public:
    FakeCompanion()
    {
        // The handler keeps this pointer, so the object has to stay at one address while its
        // server can receive requests.
        m_server.setHandler([this](const RecordedRequest& request) { return answer(request); });
    }

    FixtureHttpServer& server() { return m_server; }
    QString baseUrl() const { return m_server.baseUrl(); }

    // A device registered earlier, with its token.
    void acceptToken(const QString& token, const QString& code, const QString& key)
    {
        // Goes into the same table as registered devices, so serve() treats both alike. A token
        // already known gets the new code and key.
        m_devices.insert(token, { code, key });
    }
    // Every connection is closed at once: no answer (status 0 for the client).
    void setUnreachable(bool unreachable) { m_unreachable = unreachable; }
    // Answers every request of one call ("POST /device/register") with
    // response, until cleared; unlike FixtureHttpServer::on it can be undone.
    void override(const QString& call, const ScriptedResponse& response)
    {
        // The key has to be the short form, without /api/v1. serve() looks here before it reads
        // the token, so an overridden call needs no authorization and leaves devices and playlists
        // unchanged.
        m_overrides.insert(call, response);
    }
    void clearOverrides() { m_overrides.clear(); }
    // Answers of one call come this much later; what the call does happens at once.
    void delayAnswers(const QString& call, std::chrono::milliseconds delay) { m_delays.insert(call, delay); }

    // Leaves m_lastId alone: playlists given here keep their own ids, while posted ones go on
    // counting from it.
    void setPlaylists(const QList<QJsonObject>& playlists) { m_playlists = playlists; }
    const QList<QJsonObject>& playlists() const { return m_playlists; }
    void addPlaylist(const QJsonObject& playlist) { m_playlists.append(playlist); }

    // "METHOD path" of every request so far, without the "/api/v1" prefix.
    QStringList calls() const
    {
        QStringList result;
        // The prefix /api/v1 has 7 characters, so mid(7) turns /api/v1/device/status into
        // /device/status. answer(), serve() and last() cut the path the same way, which keeps
        // their call names comparable.
        for (const RecordedRequest& request : m_server.requests())
            result.append(QString::fromLatin1(request.method + ' ' + request.path.mid(7)));
        return result;
    }
    // Compares whole entries: "GET /playlists" does not count "GET /playlists/3".
    qsizetype count(const QString& call) const { return calls().count(call); }
    const RecordedRequest* last(const QString& call) const
    {
        const QList<RecordedRequest>& requests = m_server.requests();
        // Searches from the newest request back. The result points at an element of the request
        // list, so read it before further requests are recorded.
        for (qsizetype i = requests.size() - 1; i >= 0; --i)
            if (QString::fromLatin1(requests[i].method + ' ' + requests[i].path.mid(7)) == call)
                return &requests[i];
        return nullptr;
    }

private:
    struct Device {
        QString code;
        QString key;
    };

    static ScriptedResponse error(int status, const char* code, const QString& message)
    {
        return ScriptedResponse::json(status,
            jsonBytes(QJsonObject { { u"error"_s, QString::fromLatin1(code) }, { u"message"_s, message } }));
    }

    ScriptedResponse answer(const RecordedRequest& request)
    {
        ScriptedResponse response = serve(request);
        // Adds to the delay instead of setting it, so an override keeps a headerDelay of its own:
        // 200 ms there and 300 ms here make 500 ms. A call without an entry adds zero.
        response.headerDelay
            += m_delays.value(QString::fromLatin1(request.method + ' ' + request.path.mid(7)));
        return response;
    }

    ScriptedResponse serve(const RecordedRequest& request)
    {
        // Comes before everything else, so while it is set no request changes devices or
        // playlists.
        if (m_unreachable)
            return ScriptedResponse::closeAtOnce();
        const QString call = QString::fromLatin1(request.method + ' ' + request.path.mid(7));
        if (const auto it = m_overrides.constFind(call); it != m_overrides.constEnd())
            return *it;
        const QByteArray& path = request.path;
        const QByteArray& method = request.method;
        // Stands before the token check because a new device has no token yet. One number ties the
        // three values together: the first registration gives tok-secret-1, CODE1 and KEY1.
        if (method == "POST" && path == "/api/v1/device/register") {
            const int n = ++m_registrations;
            const QString token = u"tok-secret-%1"_s.arg(n);
            const Device device { u"CODE%1"_s.arg(n), u"KEY%1"_s.arg(n) };
            m_devices.insert(token, device);
            return ScriptedResponse::json(201,
                jsonBytes(QJsonObject { { u"token"_s, token }, { u"device_code"_s, device.code },
                    { u"device_key"_s, device.key } }));
        }
        const QByteArray authorization = request.header("Authorization");
        // "Bearer " has 7 characters. The condition below needs both that prefix and a known
        // token; otherwise the answer is 401.
        const QString token = QString::fromUtf8(authorization.mid(7));
        if (!authorization.startsWith("Bearer ") || !m_devices.contains(token))
            return error(401, "unauthorized", u"Oturum geçersiz"_s);
        if (method == "GET" && path == "/api/v1/device/status") {
            // operator[] would insert a missing key, but the check above has shown that this token
            // exists.
            const Device& device = m_devices[token];
            return ScriptedResponse::json(200,
                jsonBytes(QJsonObject { { u"device_code"_s, device.code }, { u"device_key"_s, device.key },
                    { u"playlist_count"_s, int(m_playlists.size()) } }));
        }
        if (path == "/api/v1/playlists" && method == "GET") {
            QJsonArray data;
            for (const QJsonObject& playlist : m_playlists)
                data.append(playlist);
            return ScriptedResponse::json(200, jsonBytes(QJsonObject { { u"data"_s, data } }));
        }
        if (path == "/api/v1/playlists" && method == "POST") {
            // A body that is not a JSON object parses to an empty one. The id is set after
            // parsing, so one sent by the client is overwritten.
            QJsonObject created = QJsonDocument::fromJson(request.body).object();
            created.insert(u"id"_s, double(++m_lastId));
            m_playlists.append(created);
            return ScriptedResponse::json(201, jsonBytes(QJsonObject { { u"data"_s, created } }));
        }
        if (path.startsWith("/api/v1/playlists/")) {
            // "/api/v1/playlists/" has 18 characters, so /api/v1/playlists/42 gives 42. Text that
            // is no number becomes 0 and ends in the 404 below unless a playlist has id 0.
            const qint64 id = path.mid(18).toLongLong();
            const auto it = std::find_if(m_playlists.begin(), m_playlists.end(),
                [id](const QJsonObject& p) { return qint64(p.value(u"id"_s).toDouble()) == id; });
            if (it == m_playlists.end())
                return error(404, "not_found", u"Playlist bulunamadı"_s);
            if (method == "DELETE") {
                m_playlists.erase(it);
                return { .status = 204 };
            }
            if (method == "PUT") {
                // Replaces the whole playlist instead of merging: a field missing from the body is
                // gone afterwards. The id comes from the path, whatever the body says.
                QJsonObject updated = QJsonDocument::fromJson(request.body).object();
                updated.insert(u"id"_s, double(id));
                *it = updated;
                return ScriptedResponse::json(200, jsonBytes(QJsonObject { { u"data"_s, updated } }));
            }
        }
        // Also reached by an existing playlist with a method not handled above, such as GET
        // /playlists/3.
        return error(404, "not_found", u"Bulunamadı"_s);
    }

    FixtureHttpServer m_server;
    QHash<QString, Device> m_devices;
    QHash<QString, ScriptedResponse> m_overrides;
    QHash<QString, std::chrono::milliseconds> m_delays;
    QList<QJsonObject> m_playlists;
    int m_registrations = 0;
    // The first posted playlist gets 501, clear of small ids such as 1, 2 and 3 that a test hands
    // to setPlaylists().
    qint64 m_lastId = 500;
    bool m_unreachable = false;
};

// Xtream accounts under path prefixes of one loopback server ("/a", "/b"),
// each with a few live channels.
class FakeXtream {
public:
    // What one account answers. The handler reads these fields at each request, so a change
    // applies from the next request on.
    struct Account {
        int maxConnections = 1;
        qint64 expiresAt = 4102444800; // 2100-01-01
        int refuseStatus = 0; // not 0: every request of the account gets this status
        int liveStatus = 200; // status of get_live_streams
        QStringList channels { u"Trt 1"_s, u"Show Tv"_s };
        qint64 firstStreamId = 101;
        // Pauses before the answers to the account request, one per request in
        // turn (later requests: none), and before the live streams.
        QList<int> accountDelays;
        int liveDelay = 0;
    };

    FakeXtream()
    {
        m_server.setHandler([this](const RecordedRequest& request) { return answer(request); });
    }

    FixtureHttpServer& server() { return m_server; }
    // The address a playlist of this account carries.
    QString url(const QString& prefix) const { return m_server.baseUrl() + prefix; }
    // The first use creates the account with its defaults, and that is what makes the prefix
    // known; url() does not. Do not hold the reference while adding another account, since a
    // growing QHash may move its entries.
    Account& account(const QString& prefix) { return m_accounts[prefix]; }
    // Requests of one account with this action ("" for the account request).
    qsizetype count(const QString& prefix, const QString& action) const
    {
        // A missing action and an empty one both read as an empty string, so "" finds the account
        // requests, as in answer().
        qsizetype n = 0;
        for (const RecordedRequest& request : m_server.requests())
            if (request.path == (prefix + u"/player_api.php"_s).toUtf8()
                && request.queryItems().queryItemValue(u"action"_s) == action)
                ++n;
        return n;
    }

private:
    ScriptedResponse answer(const RecordedRequest& request)
    {
        const QByteArray suffix = "/player_api.php";
        if (!request.path.endsWith(suffix))
            return { .status = 404 };
        // What stands before the suffix names the account: /a/player_api.php belongs to "/a". The
        // user name and password in the query are not compared with anything; refuseStatus plays a
        // refused login.
        const QString prefix = QString::fromUtf8(request.path.chopped(suffix.size()));
        // Tested before operator[], which would create an account for an unknown prefix.
        if (!m_accounts.contains(prefix))
            return { .status = 404 };
        Account& account = m_accounts[prefix];
        // Returns before the action is read, so a refused request uses up no entry of
        // accountDelays.
        if (account.refuseStatus)
            return ScriptedResponse::json(account.refuseStatus, "{}");
        const QString action = request.queryItems().queryItemValue(u"action"_s);
        if (action.isEmpty()) {
            // The expiry and the connection limit go out as strings but auth as a number, so a
            // client has to read both forms.
            ScriptedResponse response = ScriptedResponse::json(200,
                jsonBytes(
                    QJsonObject { { u"user_info"_s,
                                      QJsonObject { { u"auth"_s, 1 }, { u"status"_s, u"Active"_s },
                                          { u"exp_date"_s, QString::number(account.expiresAt) },
                                          { u"max_connections"_s, QString::number(account.maxConnections) },
                                          { u"active_cons"_s, u"0"_s }, { u"is_trial"_s, u"0"_s } } },
                        { u"server_info"_s, QJsonObject { { u"timezone"_s, u"UTC"_s } } } }));
            // takeFirst() needs an element and uses it up: with {300, 50} the first request waits
            // 300 ms, the second 50 ms and the third not at all.
            if (!account.accountDelays.isEmpty())
                response.headerDelay = std::chrono::milliseconds(account.accountDelays.takeFirst());
            return response;
        }
        if (action == u"get_live_categories")
            return ScriptedResponse::json(200,
                jsonBytes(QJsonArray {
                    QJsonObject { { u"category_id"_s, u"1"_s }, { u"category_name"_s, u"TR: Ulusal"_s } } }));
        if (action == u"get_live_streams") {
            QJsonArray streams;
            // Ids count up from firstStreamId, so by default Trt 1 has 101 and Show Tv 102.
            // Category 1 is the one that get_live_categories lists.
            for (qsizetype i = 0; i < account.channels.size(); ++i)
                streams.append(QJsonObject { { u"num"_s, int(i + 1) }, { u"name"_s, account.channels[i] },
                    { u"stream_id"_s, double(account.firstStreamId + i) }, { u"category_id"_s, u"1"_s },
                    { u"added"_s, u"1700000000"_s } });
            // A liveStatus other than 200 still comes with the channel list as its body.
            ScriptedResponse response = ScriptedResponse::json(account.liveStatus, jsonBytes(streams));
            response.headerDelay = std::chrono::milliseconds(account.liveDelay);
            return response;
        }
        if (action == u"get_short_epg") {
            // The title is sent in Base64, Ana Haber as QW5hIEhhYmVy. The stream id is not read,
            // so all streams share this one programme of 3600 seconds.
            const QJsonObject listing { { u"title"_s,
                                            QString::fromLatin1(QByteArray("Ana Haber").toBase64()) },
                { u"start_timestamp"_s, u"1700000000"_s }, { u"stop_timestamp"_s, u"1700003600"_s } };
            return ScriptedResponse::json(
                200, jsonBytes(QJsonObject { { u"epg_listings"_s, QJsonArray { listing } } }));
        }
        // Any other action succeeds with an empty list.
        return ScriptedResponse::json(200, "[]");
    }

    FixtureHttpServer m_server;
    QHash<QString, Account> m_accounts;
};

// Every message of the program from the first install() on, for checks that
// no credential reaches a log line.
class LogCapture {
public:
    static void install()
    {
        // Without this check a second install() would store handle() as its own predecessor, and
        // the next message would call it without end.
        if (!s_installed) {
            s_installed = true;
            s_previous = qInstallMessageHandler(&LogCapture::handle);
        }
    }
    static QStringList lines()
    {
        // Returns a copy made under the lock, because other threads may log while the caller
        // reads.
        QMutexLocker lock(&s_mutex);
        return s_lines;
    }
    static QStringList linesContaining(QStringView text)
    {
        QStringList found;
        // Walks a copy, so logging is not held up by the search. The match is case-sensitive and
        // includes the category in front of the message.
        for (const QString& line : lines())
            if (line.contains(text))
                found.append(line);
        return found;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        {
            // Held for the append alone. QMutex is not recursive, so a previous handler that
            // called lines() under this lock would wait for itself.
            QMutexLocker lock(&s_mutex);
            s_lines.append(QString::fromLatin1(context.category ? context.category : "") + u": "_s + message);
        }
        if (s_previous)
            s_previous(type, context, message);
    }

    static inline bool s_installed = false;
    static inline QtMessageHandler s_previous = nullptr;
    static inline QMutex s_mutex;
    static inline QStringList s_lines;
};

} // namespace state_test
