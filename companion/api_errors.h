#pragma once

#include <QJsonObject>

#include <chrono>
#include <string>

namespace httplib {
struct Response;
}

namespace orvia::companion {

// Writes a JSON answer with the given status.
void sendJson(httplib::Response& response, int status, const QJsonObject& body);

// The error envelope: {"error": code, "message": text, "errors": {...}}.
// "errors" (field -> list of messages) only for validation failures.
void sendError(httplib::Response& response, int status, const char* code, const QString& message,
    const QJsonObject& errors = {});

void sendUnauthorized(httplib::Response& response);
void sendNotFound(httplib::Response& response);
void sendMalformedJson(httplib::Response& response);
void sendValidationFailed(httplib::Response& response, const QJsonObject& errors);
void sendPlaylistLimit(httplib::Response& response);
// 429 with Retry-After: too many registrations from one client address.
void sendRegistrationLimit(httplib::Response& response, std::chrono::seconds retryAfter);
void sendServerError(httplib::Response& response);

// Fills in the envelope for an error answer that has no body yet: ones the
// HTTP layer made itself (unknown route, body too large, bad request line).
void completeErrorAnswer(httplib::Response& response);

} // namespace orvia::companion
