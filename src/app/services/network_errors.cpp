/*
 * Turns a finished reply's failure into one of the application's exceptions, and malformed JSON
 * into FormatError. A reply without an error or with an HTTP status passes through; the rest are
 * sorted by error code and thrown with a text whose addresses have been redacted. No state is kept
 * between calls.
 */
#include "services/network_errors.h"

#include "core/errors.h"
#include "core/logging.h"

#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace orvia {

namespace {

enum class Kind { Timeout, Socket, Tls, Other };

bool hadTransferTimeout(const QNetworkReply& reply)
{
    if (reply.request().transferTimeout() > 0)
        return true;
    const QNetworkAccessManager* manager = reply.manager();
    return manager && manager->transferTimeout() > 0;
}

Kind kindOf(const QNetworkReply& reply)
{
    switch (reply.error()) {
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return Kind::Timeout;
    case QNetworkReply::OperationCanceledError:
        // Qt gives abort() and an expired transfer time-out the same code, so an explicit abort of
        // a request that has a limit also counts as a time-out.
        return hadTransferTimeout(reply) ? Kind::Timeout : Kind::Other;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return Kind::Socket;
    case QNetworkReply::SslHandshakeFailedError:
        return Kind::Tls;
    default:
        return Kind::Other;
    }
}

// The content and server error ranges of QNetworkReply are HTTP statuses; a
// reply that broke after its status line arrived still counts as a socket error.
bool isHttpStatusError(const QNetworkReply& reply)
{
    const int code = reply.error();
    // Qt reports a 400 answer as ProtocolInvalidOperationError.
    const bool statusRange
        = (code >= QNetworkReply::ContentAccessDenied && code <= QNetworkReply::UnknownContentError)
        || (code >= QNetworkReply::InternalServerError && code <= QNetworkReply::UnknownServerError)
        || code == QNetworkReply::ProtocolInvalidOperationError;
    // Without a recorded status no HTTP answer arrived, so the error code alone does not prove
    // one.
    return statusRange && reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

// Qt's error strings often quote the address; hide its credentials there too.
QString describe(const QNetworkReply& reply)
{
    QString text = reply.errorString();
    // After a redirect the reply's address can differ from the requested one, and the text may
    // quote either.
    for (const QUrl& url : { reply.url(), reply.request().url() }) {
        if (url.isEmpty())
            continue;
        const QString redacted = redactUrl(url);
        for (const QString& form :
            { url.toString(), url.toString(QUrl::FullyEncoded), url.toDisplayString() }) {
            // Replacing an empty string would insert the redacted address between all characters
            // of the text.
            if (!form.isEmpty())
                text.replace(form, redacted);
        }
    }
    // One arg() call fills both places at once; chained calls could take the %2 of an encoded %2F
    // in the text for a placeholder.
    return QStringLiteral("%1 (%2)").arg(text, redactUrl(reply.request().url()));
}

} // namespace

void throwIfNetworkError(const QNetworkReply& reply)
{
    if (reply.error() == QNetworkReply::NoError)
        return;
    // This must precede the switch: a 404 would otherwise fall to Kind::Other and throw
    // OrviaError.
    if (isHttpStatusError(reply))
        return;
    switch (kindOf(reply)) {
    case Kind::Timeout:
        throw TimeoutError(describe(reply));
    case Kind::Socket:
        throw SocketError(describe(reply));
    case Kind::Tls:
        throw TlsError(describe(reply));
    case Kind::Other:
        throw OrviaError(describe(reply));
    }
}

QJsonDocument parseJson(const QByteArray& body)
{
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // On failure fromJson() returns a null document and does not throw, so the error is checked
    // before the document is handed out.
    if (error.error != QJsonParseError::NoError)
        throw FormatError(QStringLiteral("JSON: %1 at offset %2").arg(error.errorString()).arg(error.offset));
    return document;
}

} // namespace orvia
