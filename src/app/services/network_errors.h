#pragma once

#include <QByteArray>
#include <QJsonDocument>

class QNetworkReply;

namespace orvia {

// Raises the error kind of a finished reply that failed below HTTP:
//   TimeoutError  a connect or proxy time-out, and a reply cancelled by its
//                 transfer time-out (Qt reports that as OperationCanceledError);
//   SocketError   the server could not be reached or the connection broke;
//   TlsError      the TLS handshake failed, certificate errors included (they
//                 are never ignored);
//   OrviaError    anything else (a cancel without a time-out, redirect loops,
//                 unknown schemes): the caller's fallback sentence applies.
// Returns normally when the reply has no error, and when the server answered
// with an HTTP status: judging the status is the caller's business.
// The error text names the address with its credentials hidden.
void throwIfNetworkError(const QNetworkReply& reply);

// Parses a JSON answer; malformed text raises FormatError with the parser's message.
QJsonDocument parseJson(const QByteArray& body);

} // namespace orvia
