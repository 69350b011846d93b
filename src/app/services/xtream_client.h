#pragma once

#include "core/models.h"
#include "services/http_transfer.h"
#include "services/xtream_reader.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <utility>

class QNetworkAccessManager;

namespace orvia {

class LoadCancel;

// Speaks the Xtream player API of one provider account: the account check,
// the live, movie and series catalogues, details, the short guide, and the
// stream addresses. A plain value: it holds its configuration and nothing
// else, so callers make one per use. Its operations copy the configuration
// into the running request, so a client may go away while one is in flight.
//
// Threads: create and await on the thread that owns `http` (the UI thread).
// Answers larger than MaxInlineBody are read on a worker thread, together
// with building and deriving the records; the result comes back to the
// awaiting thread.
//
// Failures: TimeoutError, SocketError, TlsError as the transport gives them;
// FormatError for an answer larger than maxBodyBytes; ListExpiredException
// for status 401/403 and for an account object in place of a catalogue;
// XtreamException with the provider messages otherwise; CancelledError once
// the caller's LoadCancel is cancelled. No error text names the password:
// addresses in them are redacted.
// The limits of an Xtream request: time from sending it to its last byte,
// and the size of its answer.
struct XtreamTimeLimits {
    std::chrono::milliseconds standard { std::chrono::seconds(25) };
    // get_live_streams, get_vod_streams and get_series
    std::chrono::milliseconds catalogue { std::chrono::seconds(90) };
    qint64 maxBodyBytes = DefaultMaxBodyBytes;
};

class XtreamClient {
public:
    using Parameters = QList<std::pair<QString, QString>>;

    using TimeLimits = XtreamTimeLimits;

    // Answers up to this size are read on the calling thread.
    static constexpr qsizetype MaxInlineBody = 524288;

    XtreamClient(QString server, QString username, QString password, QNetworkAccessManager* http,
        QString liveExtension, TimeLimits limits = {});

    const QString& server() const { return m_server; }
    const QString& username() const { return m_username; }
    const QString& password() const { return m_password; }
    QNetworkAccessManager* http() const { return m_http; }
    const QString& liveExtension() const { return m_liveExtension; }
    const TimeLimits& timeLimits() const { return m_limits; }

    static QString normalizeServer(const QString& address);
    // server + "/player_api.php" with username, password and `parameters`,
    // values encoded as an HTML form query.
    QUrl apiUri(const Parameters& parameters) const;

    // `cancel`, when given, aborts the request and fails it with CancelledError.
    QCoro::Task<AccountInfo> account(std::shared_ptr<LoadCancel> cancel = {}) const;
    // account(), failing with ListExpiredException when it has expired.
    QCoro::Task<AccountInfo> authenticate(std::shared_ptr<LoadCancel> cancel = {}) const;
    QCoro::Task<Catalog<Channel>> loadLive(std::shared_ptr<LoadCancel> cancel = {}) const;
    QCoro::Task<Catalog<Movie>> loadMovies(std::shared_ptr<LoadCancel> cancel = {}) const;
    QCoro::Task<Catalog<Series>> loadSeries(std::shared_ptr<LoadCancel> cancel = {}) const;
    QCoro::Task<SeriesInfo> seriesInfo(const Series& series) const;
    QCoro::Task<MovieInfo> movieInfo(const Movie& movie) const;
    QCoro::Task<QList<EpgEntry>> shortEpg(qint64 streamId) const;

    // Where live channels are: server + "/live/" + the encoded credentials + "/".
    xtream::LiveAddress liveAddress() const;
    QString liveUrl(qint64 streamId) const;
    QString movieUrl(const Movie& movie) const;
    QString episodeUrl(const Episode& episode) const;

    // HTML form encoding: ASCII letters, digits and "-._~" kept, space as
    // "+", every other UTF-8 byte as %XX.
    static QByteArray formEncode(QStringView value);
    // URI component encoding: ASCII letters, digits and "-_.!~*'()" kept,
    // every other UTF-8 byte (space included) as %XX.
    static QByteArray uriComponentEncode(QStringView value);

    // Test hook: called with the body size on the thread that reads an
    // answer, before reading it. Set it before any request runs.
    using ReadObserver = void (*)(qsizetype bodyBytes);
    static void setReadObserver(ReadObserver observer);

private:
    QString credentialPath() const;

    QString m_server;
    QString m_username;
    QString m_password;
    QNetworkAccessManager* m_http = nullptr;
    QString m_liveExtension;
    TimeLimits m_limits;
};

} // namespace orvia
