#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace orvia {

// Base of the error kinds that travel through co_await to the place that shows
// them. text() is the error's text form; it never holds a credential.
class OrviaError : public std::exception {
public:
    explicit OrviaError(QString text)
        : m_text(std::move(text))
        , m_utf8(m_text.toUtf8())
    {
    }
    const QString& text() const { return m_text; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
};

// An answer (or the lack of one) from the companion service. status is 0 when
// no answer arrived.
class ApiException : public OrviaError {
public:
    ApiException(int status, QString code, QString message)
        : OrviaError(message)
        , m_status(status)
        , m_code(std::move(code))
        , m_message(std::move(message))
    {
    }
    int status() const { return m_status; }
    const QString& code() const { return m_code; }
    const QString& message() const { return m_message; }

private:
    int m_status;
    QString m_code;
    QString m_message;
};

// A provider failure, its message already in Turkish.
class XtreamException : public OrviaError {
public:
    explicit XtreamException(QString message)
        : OrviaError(std::move(message))
    {
    }
    const QString& message() const { return text(); }
};

// An M3U playlist could not be downloaded or is no playlist, its message
// already in Turkish.
class ProviderError : public OrviaError {
public:
    explicit ProviderError(QString message)
        : OrviaError(std::move(message))
    {
    }
    const QString& message() const { return text(); }
};

// The provider refused the account or reports it expired.
class ListExpiredException : public XtreamException {
public:
    using XtreamException::XtreamException;
};

// The platform's failures, with their technical text (for the log).
class TimeoutError : public OrviaError {
public:
    using OrviaError::OrviaError;
};
class SocketError : public OrviaError {
public:
    using OrviaError::OrviaError;
};
class TlsError : public OrviaError {
public:
    using OrviaError::OrviaError;
};
// Malformed JSON, numbers or dates, and answers larger than a download may be.
class FormatError : public OrviaError {
public:
    using OrviaError::OrviaError;
};
// A load its caller gave up (LoadCancel); nobody shows it, so friendlyError
// gives the fallback.
class CancelledError : public OrviaError {
public:
    using OrviaError::OrviaError;
};

// The one translation of errors into a short Turkish sentence for the user.
QString friendlyError(const std::exception& error, const QString& fallback);
QString friendlyError(const std::exception_ptr& error, const QString& fallback);
// The error's text form, as written to the debug log.
QString errorText(const std::exception_ptr& error);

} // namespace orvia
