#pragma once

#include "core/config.h"
#include "core/models.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <optional>

class QNetworkAccessManager;
class QNetworkRequest;

namespace orvia {

struct RegisterResult {
    QString token;
    QString deviceCode;
    QString deviceKey;
};

// Client of the companion service: device registration and status, and the
// device's playlists, under baseUrl + "/api/v1".
//
// Every failure of an operation arrives as ApiException (status 0 when no
// answer came), except a malformed answer and an answer that lacks a member
// the operation needs: those raise FormatError.
//
// Each request has timeLimit for its whole answer. Redirects are followed only
// within the service's own origin, so the token goes nowhere else.
//
// GUI thread only. The network manager belongs to the caller; it and the
// client must outlive the operations they started. Neither the token nor a
// playlist password ever reaches a log line or an error text.
class OrviaApi {
public:
    static constexpr std::chrono::milliseconds DefaultTimeLimit { 15000 };

    explicit OrviaApi(QNetworkAccessManager* http, QString baseUrl = AppConfig::baseUrl(),
        std::chrono::milliseconds timeLimit = DefaultTimeLimit);
    OrviaApi(const OrviaApi&) = delete;
    OrviaApi& operator=(const OrviaApi&) = delete;

    // The service access token, sent as "Bearer <token>" when present.
    const std::optional<QString>& token() const { return m_token; }
    void setToken(std::optional<QString> token) { m_token = std::move(token); }

    // The service's "register" operation (a C++ keyword, hence the name).
    // Keeps the new token in the client.
    QCoro::Task<RegisterResult> registerDevice(QString hardwareId, QString osVersion);
    QCoro::Task<QJsonObject> status();
    QCoro::Task<QList<PlaylistSource>> playlists();
    // username and password are sent only for Xtream playlists.
    QCoro::Task<PlaylistSource> addPlaylist(QString name, std::optional<QString> password, SourceType type,
        QString url, std::optional<QString> username);
    // An absent or empty epgUrl is sent as null.
    QCoro::Task<PlaylistSource> updatePlaylist(qint64 id, std::optional<QString> epgUrl, QString name,
        std::optional<QString> password, SourceType type, QString url, std::optional<QString> username);
    QCoro::Task<> deletePlaylist(qint64 id);

private:
    enum class Method { Get, Post, Put, Delete };

    QNetworkRequest requestFor(const QString& path) const;
    // One request and its decoded answer (an object; other JSON values come
    // wrapped as {"data": value}). Raises ApiException for no answer and for a
    // status outside 200-299, FormatError for a body that is not JSON.
    QCoro::Task<QJsonObject> send(Method method, QString path, QByteArray body = {});

    QNetworkAccessManager* m_http;
    QString m_baseUrl;
    std::chrono::milliseconds m_timeLimit;
    std::optional<QString> m_token;
};

} // namespace orvia
