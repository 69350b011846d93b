#pragma once

#include "core/models.h"
#include "key_value.h"

#include <QList>

#include <memory>

namespace orvia {

// The device's identity and the few values that must survive a restart outside
// the plain preferences. Keeps no state of its own: every operation goes to the
// backend, and the errors of the backend and of decoding the playlist cache
// reach the caller. Operations hold the backend themselves, so one may be left
// running without waiting after the store is gone.
class SecureStore {
public:
    // Item names in the backend.
    static inline const QString HardwareIdKey = QStringLiteral("hw_id");
    static inline const QString DeviceCodeKey = QStringLiteral("device_code");
    static inline const QString DeviceKeyKey = QStringLiteral("device_key");
    static inline const QString ApiTokenKey = QStringLiteral("api_token");
    static inline const QString PlaylistsKey = QStringLiteral("playlists");
    static inline const QString ActivePlaylistKey = QStringLiteral("active_playlist");
    static inline const QString LastChannelKey = QStringLiteral("last_channel");

    // Over the shared keychain backend unless another one is given.
    explicit SecureStore(std::shared_ptr<KeyValue> backend = nullptr);

    // The stored identifier; on the first read a new random UUID is stored and returned.
    QCoro::Task<QString> hardwareId() const;

    QCoro::Task<std::optional<QString>> deviceCode() const;
    QCoro::Task<std::optional<QString>> deviceKey() const;
    // Writes the code, then the key.
    QCoro::Task<> setDevice(QString code, QString key) const;

    QCoro::Task<std::optional<QString>> apiToken() const;
    QCoro::Task<> setApiToken(QString token) const;

    QCoro::Task<> cachePlaylists(QList<PlaylistSource> list) const;
    // Empty when nothing was cached; FormatError when the cache is damaged.
    QCoro::Task<QList<PlaylistSource>> cachedPlaylists() const;

    // None when absent or not a decimal number.
    QCoro::Task<std::optional<qint64>> activePlaylistId() const;
    QCoro::Task<> setActivePlaylistId(qint64 id) const;

    QCoro::Task<std::optional<QString>> lastChannelId() const;
    QCoro::Task<> setLastChannelId(QString id) const;

    // The cache's stored form: a JSON array of the playlists' objects, each with
    // its keys in the order "id", "name", "type", "url", "username", "password",
    // "epg_url".
    static QByteArray encodePlaylists(const QList<PlaylistSource>& list);
    // Throws FormatError when the text is not a JSON array of playlist objects.
    static QList<PlaylistSource> decodePlaylists(const QString& json);

private:
    std::shared_ptr<KeyValue> m_backend;
};

} // namespace orvia
