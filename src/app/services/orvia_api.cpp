#include "services/orvia_api.h"

#include "core/errors.h"
#include "core/json_text.h"
#include "core/logging.h"
#include "services/network_errors.h"
#include "services/reply_ptr.h"

#include <QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <cstring>
#include <memory>

namespace orvia {

using namespace Qt::StringLiterals;

namespace {

const QString unreachable = u"Sunucuya ulaşılamıyor"_s;
const QString timedOut = u"Bağlantı zaman aşımına uğradı"_s;
const QString networkCode = u"network"_s;

bool isOneOf(char c, QByteArrayView set)
{
    return std::memchr(set.data(), c, size_t(set.size())) != nullptr;
}

// Whether the reply's error only reports its HTTP status: the content and
// server ranges, 400 (which Qt files as ProtocolInvalidOperationError) and a
// redirect to another origin that was not followed. A reply that broke after
// its status line carries a transport error instead.
bool answeredWithStatus(const QNetworkReply& reply)
{
    const QNetworkReply::NetworkError error = reply.error();
    const bool statusError = error == QNetworkReply::ProtocolInvalidOperationError
        || error == QNetworkReply::InsecureRedirectError
        || (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
    return statusError && reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

// The ApiException of a reply that got no HTTP answer; none when it got one
// (whatever its status). A TLS failure, certificate errors included, counts as
// not reaching the service: nothing timed out, and the user's next step is
// the same as for a refused connection.
std::optional<ApiException> withoutAnswer(const QNetworkReply& reply)
{
    if (reply.error() == QNetworkReply::NoError || answeredWithStatus(reply))
        return std::nullopt;
    try {
        throwIfNetworkError(reply);
    } catch (const SocketError& error) {
        qCWarning(lcHttp).noquote() << "companion: unreachable:" << error.text();
        return ApiException(0, networkCode, unreachable);
    } catch (const TlsError& error) {
        qCWarning(lcHttp).noquote() << "companion: TLS failure:" << error.text();
        return ApiException(0, networkCode, unreachable);
    } catch (const TimeoutError& error) {
        qCWarning(lcHttp).noquote() << "companion: time-out:" << error.text();
        return ApiException(0, networkCode, timedOut);
    } catch (const OrviaError& error) {
        qCWarning(lcHttp).noquote() << "companion: request failed:" << error.text();
        // A malformed answer is the HTTP protocol error that counts as unreachable.
        const bool protocol = reply.error() == QNetworkReply::ProtocolFailure;
        return ApiException(0, networkCode, protocol ? unreachable : timedOut);
    }
    return ApiException(0, networkCode, timedOut);
}

// Qt 6.4 sometimes finishes a reply whose connection closed mid-body as if
// the body were complete (with its status, or without an error at all). A
// plain body shorter than its Content-Length is such a broken answer.
bool cutShort(const QNetworkReply& reply, qsizetype received)
{
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    const QByteArray encoding = reply.rawHeader("Content-Encoding");
    const bool plain = encoding.isEmpty() || encoding.compare("identity", Qt::CaseInsensitive) == 0;
    return plain && length.isValid() && received < length.toLongLong();
}

// An empty body is an empty object; anything else must be one JSON value
// (Qt's reader takes only objects and arrays at the top, so the body is read
// as the single element of an array). Raises FormatError.
QJsonValue decode(const QByteArray& body)
{
    if (body.isEmpty())
        return QJsonObject();
    QByteArray wrapped;
    wrapped.reserve(body.size() + 2);
    wrapped.append('[').append(body).append(']');
    const QJsonArray values = parseJson(wrapped).array();
    if (values.size() != 1)
        throw FormatError(u"JSON: not a single value"_s);
    return values.first();
}

// Walks JSON text already known to be valid, to see member order, which
// QJsonObject does not keep (it sorts its keys).
class JsonScanner {
public:
    explicit JsonScanner(QByteArrayView text)
        : m_text(text)
    {
    }

    bool take(char c)
    {
        skipSpace();
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }

    // The next string token, quotes included.
    QByteArrayView string()
    {
        skipSpace();
        const qsizetype start = m_at;
        if (m_at < m_text.size() && m_text[m_at] == '"') {
            ++m_at;
            while (m_at < m_text.size() && m_text[m_at] != '"')
                m_at += m_text[m_at] == '\\' ? 2 : 1;
            m_at = std::min(m_at + 1, m_text.size());
        }
        return m_text.sliced(start, m_at - start);
    }

    // The next value's text.
    QByteArrayView value()
    {
        skipSpace();
        const qsizetype start = m_at;
        if (m_at >= m_text.size())
            return {};
        const char first = m_text[m_at];
        if (first == '"') {
            string();
        } else if (first == '{' || first == '[') {
            int depth = 0;
            do {
                const char c = m_text[m_at];
                if (c == '"') {
                    string();
                    continue;
                }
                if (c == '{' || c == '[')
                    ++depth;
                else if (c == '}' || c == ']')
                    --depth;
                ++m_at;
            } while (m_at < m_text.size() && depth > 0);
        } else {
            while (m_at < m_text.size() && !isOneOf(m_text[m_at], ",}] \t\r\n"))
                ++m_at;
        }
        return m_text.sliced(start, m_at - start);
    }

private:
    void skipSpace()
    {
        while (m_at < m_text.size() && isOneOf(m_text[m_at], " \t\r\n"))
            ++m_at;
    }

    QByteArrayView m_text;
    qsizetype m_at = 0;
};

QJsonValue decodeToken(QByteArrayView token)
{
    if (token.isEmpty())
        return QJsonValue::Undefined;
    try {
        return decode(token.toByteArray());
    } catch (const FormatError&) {
        return QJsonValue::Undefined;
    }
}

// The value of the first member, in document order, of the object held by the
// top-level member `name` of body; undefined when there is none.
QJsonValue firstMemberOf(const QByteArray& body, QLatin1StringView name)
{
    JsonScanner scanner(body);
    if (!scanner.take('{') || scanner.take('}'))
        return QJsonValue::Undefined;
    do {
        const QJsonValue key = decodeToken(scanner.string());
        if (!scanner.take(':'))
            break;
        if (key.toString() == name) {
            if (!scanner.take('{') || scanner.take('}'))
                break;
            scanner.string();
            if (!scanner.take(':'))
                break;
            return decodeToken(scanner.value());
        }
        scanner.value();
    } while (scanner.take(','));
    return QJsonValue::Undefined;
}

// The first validation message: the first text of the first member of a
// non-empty "errors" object. Members that hold no text are no message.
std::optional<QString> validationMessage(const QJsonObject& envelope, const QByteArray& body)
{
    const QJsonObject errors = envelope.value("errors"_L1).toObject();
    if (errors.isEmpty())
        return std::nullopt;
    const QJsonValue any = *errors.begin();
    QJsonValue first = errors.size() == 1 ? any : firstMemberOf(body, "errors"_L1);
    if (first.isUndefined())
        first = any;
    const QJsonArray messages = first.toArray();
    if (messages.isEmpty() || !messages.first().isString())
        return std::nullopt;
    return messages.first().toString();
}

ApiException statusError(int status, const QJsonValue& decoded, const QByteArray& body)
{
    const QJsonObject envelope = decoded.toObject();
    const QJsonValue error = envelope.value("error"_L1);
    const QString code = error.isString() ? error.toString() : u"http_"_s + QString::number(status);

    QString message;
    if (const std::optional<QString> validation = validationMessage(envelope, body))
        message = *validation;
    else if (code == "playlist_limit"_L1)
        message = u"Playlist limitine ulaşıldı"_s;
    else if (const QJsonValue text = envelope.value("message"_L1); text.isString())
        message = text.toString();
    else
        message = u"Sunucu hatası (%1)"_s.arg(status);
    return { status, code, message };
}

QString requiredText(const QJsonObject& answer, QLatin1StringView key)
{
    const QJsonValue value = answer.value(key);
    if (!value.isString())
        throw FormatError(u"answer member \"%1\" is not text"_s.arg(key));
    return value.toString();
}

QJsonValue requiredMember(const QJsonObject& answer, QLatin1StringView key, QJsonValue::Type type)
{
    QJsonValue value = answer.value(key);
    if (value.type() != type)
        throw FormatError(u"answer member \"%1\" is missing or of the wrong type"_s.arg(key));
    return value;
}

PlaylistSource playlistOf(const QJsonValue& value)
{
    if (!value.isObject())
        throw FormatError(u"playlist is not an object"_s);
    return PlaylistSource::fromJson(value.toObject());
}

QJsonValue textOrNull(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// The members shared by creating and updating a playlist, in the service's
// order. M3U playlists carry no credentials.
void writePlaylist(JsonObjectWriter& writer, const QString& name, SourceType type, const QString& url,
    const std::optional<QString>& username, const std::optional<QString>& password)
{
    const bool xtream = type == SourceType::xtream;
    writer.text("name"_L1, name);
    writer.text("type"_L1, sourceTypeName(type));
    writer.text("url"_L1, url);
    writer.value("username"_L1, xtream ? textOrNull(username) : QJsonValue(QJsonValue::Null));
    writer.value("password"_L1, xtream ? textOrNull(password) : QJsonValue(QJsonValue::Null));
}

} // namespace

OrviaApi::OrviaApi(QNetworkAccessManager* http, QString baseUrl, std::chrono::milliseconds timeLimit)
    : m_http(http)
    , m_baseUrl(std::move(baseUrl))
    , m_timeLimit(timeLimit)
{
}

QNetworkRequest OrviaApi::requestFor(const QString& path) const
{
    QNetworkRequest request(QUrl(m_baseUrl + u"/api/v1"_s + path));
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Content-Type", "application/json");
    if (m_token)
        request.setRawHeader("Authorization", "Bearer " + m_token->toUtf8());
    // Silence for this long cancels the reply; the timer in send() bounds the whole answer.
    request.setTransferTimeout(int(m_timeLimit.count()));
    // Qt would repeat the Authorization header to wherever a redirect points.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    return request;
}

QCoro::Task<QJsonObject> OrviaApi::send(Method method, QString path, QByteArray body)
{
    const QNetworkRequest request = requestFor(path);
    const QString address = redactUrl(request.url());
    const char* verb = "GET";
    ReplyPtr reply;
    switch (method) {
    case Method::Get:
        reply.reset(m_http->get(request));
        break;
    case Method::Post:
        verb = "POST";
        reply.reset(m_http->post(request, body));
        break;
    case Method::Put:
        verb = "PUT";
        reply.reset(m_http->put(request, body));
        break;
    case Method::Delete:
        verb = "DELETE";
        reply.reset(m_http->deleteResource(request));
        break;
    }
    qCDebug(lcHttp).noquote() << "companion:" << verb << address;
    // A server that trickles its answer never trips the transfer time-out.
    QTimer::singleShot(m_timeLimit, reply.get(), &QNetworkReply::abort);
    co_await reply.get();

    if (std::optional<ApiException> failure = withoutAnswer(*reply))
        throw std::move(*failure);

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray answer = reply->readAll();
    if (cutShort(*reply, answer.size())) {
        qCWarning(lcHttp).noquote() << "companion:" << verb << address << "status" << status
                                    << "answer cut short after" << answer.size() << "bytes";
        throw ApiException(0, networkCode, unreachable);
    }
    QJsonValue decoded;
    try {
        decoded = decode(answer);
    } catch (const FormatError& error) {
        qCWarning(lcHttp).noquote() << "companion:" << verb << address << "status" << status
                                    << "unreadable answer:" << error.text();
        throw;
    }

    if (status >= 200 && status <= 299) {
        qCDebug(lcHttp).noquote() << "companion:" << verb << address << "status" << status;
        if (decoded.isObject())
            co_return decoded.toObject();
        co_return QJsonObject { { u"data"_s, decoded } };
    }
    ApiException error = statusError(status, decoded, answer);
    qCWarning(lcHttp).noquote() << "companion:" << verb << address << "status" << status << "code"
                                << error.code();
    throw error;
}

QCoro::Task<RegisterResult> OrviaApi::registerDevice(QString hardwareId, QString osVersion)
{
    // "macos" and "Mac" are what the service knows this application by, on
    // every desktop it runs on.
    QByteArray body;
    {
        JsonObjectWriter writer(body);
        writer.text("platform"_L1, u"macos"_s);
        writer.text("hardware_id"_L1, hardwareId);
        writer.text("model"_L1, u"Mac"_s);
        writer.text("os_version"_L1, osVersion);
        writer.text("app_version"_L1, AppConfig::appVersion());
    }
    const QJsonObject answer = co_await send(Method::Post, u"/device/register"_s, body);
    RegisterResult result {
        .token = requiredText(answer, "token"_L1),
        .deviceCode = requiredText(answer, "device_code"_L1),
        .deviceKey = requiredText(answer, "device_key"_L1),
    };
    m_token = result.token;
    co_return result;
}

QCoro::Task<QJsonObject> OrviaApi::status()
{
    co_return co_await send(Method::Get, u"/device/status"_s);
}

QCoro::Task<QList<PlaylistSource>> OrviaApi::playlists()
{
    const QJsonObject answer = co_await send(Method::Get, u"/playlists"_s);
    const QJsonArray data = requiredMember(answer, "data"_L1, QJsonValue::Array).toArray();
    QList<PlaylistSource> result;
    result.reserve(data.size());
    for (const auto& item : data)
        result.append(playlistOf(item));
    co_return result;
}

QCoro::Task<PlaylistSource> OrviaApi::addPlaylist(QString name, std::optional<QString> password,
    SourceType type, QString url, std::optional<QString> username)
{
    QByteArray body;
    {
        JsonObjectWriter writer(body);
        writePlaylist(writer, name, type, url, username, password);
        writer.value("epg_url"_L1, QJsonValue::Null);
    }
    const QJsonObject answer = co_await send(Method::Post, u"/playlists"_s, body);
    co_return playlistOf(requiredMember(answer, "data"_L1, QJsonValue::Object));
}

QCoro::Task<PlaylistSource> OrviaApi::updatePlaylist(qint64 id, std::optional<QString> epgUrl, QString name,
    std::optional<QString> password, SourceType type, QString url, std::optional<QString> username)
{
    QByteArray body;
    {
        JsonObjectWriter writer(body);
        writePlaylist(writer, name, type, url, username, password);
        const bool hasEpg = epgUrl && !epgUrl->isEmpty();
        writer.value("epg_url"_L1, hasEpg ? QJsonValue(*epgUrl) : QJsonValue(QJsonValue::Null));
    }
    const QJsonObject answer = co_await send(Method::Put, u"/playlists/"_s + QString::number(id), body);
    co_return playlistOf(requiredMember(answer, "data"_L1, QJsonValue::Object));
}

QCoro::Task<> OrviaApi::deletePlaylist(qint64 id)
{
    co_await send(Method::Delete, u"/playlists/"_s + QString::number(id));
}

} // namespace orvia
