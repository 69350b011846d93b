/*
 * Builds the JSON answers of the API, successes and errors alike. The named senders each fix a
 * status, a machine-readable code and a Turkish message and pass them to sendError, which builds
 * the envelope; sendJson then sets status, body and content type together. completeErrorAnswer
 * works the other way round, starting from a status already on the response and choosing the
 * envelope that fits it.
 */
#include "api_errors.h"

#include <httplib.h>

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace orvia::companion {

void sendJson(httplib::Response& response, int status, const QJsonObject& body)
{
    response.status = status;
    const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
    response.set_content(json.toStdString(), "application/json; charset=utf-8");
}

void sendError(httplib::Response& response, int status, const char* code, const QString& message,
    const QJsonObject& errors)
{
    // The code is read as Latin-1, so it has to stay plain ASCII; non-ASCII text belongs in the
    // message.
    QJsonObject body { { u"error"_s, QString::fromLatin1(code) }, { u"message"_s, message } };
    if (!errors.isEmpty())
        body.insert(u"errors"_s, errors);
    sendJson(response, status, body);
}

void sendUnauthorized(httplib::Response& response)
{
    sendError(response, 401, "unauthenticated", u"Oturum geçersiz. Cihazı yeniden kaydedin."_s);
}

void sendNotFound(httplib::Response& response)
{
    sendError(response, 404, "not_found", u"Kayıt bulunamadı."_s);
}

void sendMalformedJson(httplib::Response& response)
{
    sendError(response, 400, "invalid_json", u"İstek gövdesi geçerli bir JSON nesnesi değil."_s);
}

void sendValidationFailed(httplib::Response& response, const QJsonObject& errors)
{
    sendError(response, 422, "validation_failed", u"Girilen bilgiler geçersiz."_s, errors);
}

void sendPlaylistLimit(httplib::Response& response)
{
    sendError(response, 429, "playlist_limit", u"Playlist limitine ulaşıldı"_s);
}

void sendRegistrationLimit(httplib::Response& response, std::chrono::seconds retryAfter)
{
    // The header carries whole seconds, so a wait of 90 s is sent as "90".
    response.set_header("Retry-After", std::to_string(retryAfter.count()));
    sendError(
        response, 429, "registration_limit", u"Çok fazla kayıt isteği. Birkaç dakika sonra tekrar dene."_s);
}

void sendServerError(httplib::Response& response)
{
    sendError(response, 500, "server_error", u"Sunucu hatası. Daha sonra tekrar deneyin."_s);
}

void completeErrorAnswer(httplib::Response& response)
{
    // An answer that already has a body keeps it, so the more specific error a handler wrote is
    // not replaced.
    if (!response.body.empty())
        return;
    switch (response.status) {
    case 404:
        sendNotFound(response);
        break;
    case 413:
        sendError(response, 413, "payload_too_large", u"İstek gövdesi çok büyük (en fazla 1 MB)."_s);
        break;
    case 405:
        sendError(response, 405, "method_not_allowed", u"Bu istek yöntemi desteklenmiyor."_s);
        break;
    case 400:
        sendError(response, 400, "bad_request", u"İstek anlaşılamadı."_s);
        break;
    default:
        // A bodiless 503 leaves as 500, because sendServerError sets its own status, while a 418
        // keeps its number. A 204 would also land here and get an error body, so callers must pass
        // error answers only.
        if (response.status >= 500)
            sendServerError(response);
        else
            sendError(response, response.status, "http_error", u"İstek işlenemedi."_s);
        break;
    }
}

} // namespace orvia::companion
