/*
 * Turns typed values into texts under fixed keys in a key-value backend, and back. The public
 * methods are plain functions that pass a copy of the backend pointer to a free coroutine, so the
 * running operation never needs the store object itself. Single texts pass through unchanged, the
 * playlist id is kept as decimal text and the playlist list as one JSON text. Backend and decoding
 * errors travel through the returned task to whoever awaits it.
 */
#include "storage.h"

#include "core/json_text.h"
#include "keychain_kv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <array>

namespace orvia {

using namespace Qt::StringLiterals;

namespace {

using Backend = std::shared_ptr<KeyValue>;

// Each operation keeps its own reference to the backend for as long as it runs.

QCoro::Task<std::optional<QString>> readKey(Backend backend, QString key)
{
    co_return co_await backend->read(std::move(key));
}

QCoro::Task<> writeKey(Backend backend, QString key, QString value)
{
    co_await backend->write(std::move(key), std::move(value));
}

// A stored identifier is returned as it is. A new one is handed out only after its write has
// completed, so a failing write raises the backend's error instead of returning an identifier that
// the next start would not find.
QCoro::Task<QString> readOrCreateHardwareId(Backend backend)
{
    if (auto stored = co_await backend->read(SecureStore::HardwareIdKey))
        co_return *stored;
    const QString created = QUuid::createUuid().toString(QUuid::WithoutBraces);
    co_await backend->write(SecureStore::HardwareIdKey, created);
    co_return created;
}

QCoro::Task<> writeDevice(Backend backend, QString code, QString key)
{
    // The key is written only once the code's write has succeeded: an error in the first write
    // leaves the stored key untouched, an error in the second leaves the new code beside the
    // previous key.
    co_await backend->write(SecureStore::DeviceCodeKey, std::move(code));
    co_await backend->write(SecureStore::DeviceKeyKey, std::move(key));
}

QCoro::Task<QList<PlaylistSource>> readPlaylists(Backend backend)
{
    const std::optional<QString> stored = co_await backend->read(SecureStore::PlaylistsKey);
    if (!stored)
        co_return QList<PlaylistSource> {};
    co_return SecureStore::decodePlaylists(*stored);
}

QCoro::Task<std::optional<qint64>> readActivePlaylistId(Backend backend)
{
    const std::optional<QString> stored = co_await backend->read(SecureStore::ActivePlaylistKey);
    if (!stored)
        co_return std::nullopt;
    // A failed conversion also yields 0, so only the flag tells a stored "0" from unusable text:
    // "42" gives 42, while "", "4x" and a number beyond 64 bits give no id.
    bool ok = false;
    const qint64 id = stored->toLongLong(&ok, 10);
    if (!ok)
        co_return std::nullopt;
    co_return id;
}

} // namespace

SecureStore::SecureStore(std::shared_ptr<KeyValue> backend)
    : m_backend(backend ? std::move(backend) : KeychainKeyValue::shared())
{
}

QCoro::Task<QString> SecureStore::hardwareId() const
{
    return readOrCreateHardwareId(m_backend);
}

QCoro::Task<std::optional<QString>> SecureStore::deviceCode() const
{
    return readKey(m_backend, DeviceCodeKey);
}

QCoro::Task<std::optional<QString>> SecureStore::deviceKey() const
{
    return readKey(m_backend, DeviceKeyKey);
}

QCoro::Task<> SecureStore::setDevice(QString code, QString key) const
{
    return writeDevice(m_backend, std::move(code), std::move(key));
}

QCoro::Task<std::optional<QString>> SecureStore::apiToken() const
{
    return readKey(m_backend, ApiTokenKey);
}

QCoro::Task<> SecureStore::setApiToken(QString token) const
{
    return writeKey(m_backend, ApiTokenKey, std::move(token));
}

QCoro::Task<> SecureStore::cachePlaylists(QList<PlaylistSource> list) const
{
    // The list is encoded during the call itself; only the write of the finished text is left to
    // the task.
    return writeKey(m_backend, PlaylistsKey, QString::fromUtf8(encodePlaylists(list)));
}

QCoro::Task<QList<PlaylistSource>> SecureStore::cachedPlaylists() const
{
    return readPlaylists(m_backend);
}

QCoro::Task<std::optional<qint64>> SecureStore::activePlaylistId() const
{
    return readActivePlaylistId(m_backend);
}

QCoro::Task<> SecureStore::setActivePlaylistId(qint64 id) const
{
    return writeKey(m_backend, ActivePlaylistKey, QString::number(id));
}

QCoro::Task<std::optional<QString>> SecureStore::lastChannelId() const
{
    return readKey(m_backend, LastChannelKey);
}

QCoro::Task<> SecureStore::setLastChannelId(QString id) const
{
    return writeKey(m_backend, LastChannelKey, std::move(id));
}

QByteArray SecureStore::encodePlaylists(const QList<PlaylistSource>& list)
{
    // QJsonObject iterates its members sorted by key, which would put "epg_url" before "id", so
    // the stored order has to be spelled out here.
    static const std::array<QLatin1StringView, 7> order = {
        "id"_L1,
        "name"_L1,
        "type"_L1,
        "url"_L1,
        "username"_L1,
        "password"_L1,
        "epg_url"_L1,
    };
    QByteArray out;
    out.append('[');
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i > 0)
            out.append(',');
        QJsonObject json = list.at(i).toJson();
        JsonObjectWriter object(out);
        for (const QLatin1StringView key : order) {
            object.value(key, json.value(key));
            // Taken out once written, so that the loop over the remaining members does not write
            // it a second time.
            json.remove(key);
        }
        // Members the object form may gain later are kept, after the known ones.
        for (auto it = json.constBegin(); it != json.constEnd(); ++it)
            object.value(QLatin1StringView(it.key().toLatin1()), it.value());
    }
    out.append(']');
    return out;
}

// All or nothing: the first bad element ends the decoding with an error, and no partial list is
// returned. An empty array is valid and gives an empty list.
QList<PlaylistSource> SecureStore::decodePlaylists(const QString& json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &parseError);
    // The text holds passwords: errors name the place, never the content.
    if (parseError.error != QJsonParseError::NoError)
        throw FormatError(u"cached playlist list is not valid JSON (%1 at offset %2)"_s.arg(
            parseError.errorString(), QString::number(parseError.offset)));
    if (!document.isArray())
        throw FormatError(u"cached playlist list is not a JSON array"_s);
    const QJsonArray array = document.array();
    QList<PlaylistSource> list;
    list.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue element = array.at(i);
        if (!element.isObject())
            throw FormatError(u"cached playlist %1 is not a JSON object"_s.arg(i));
        // The element's own error is raised again with its position, counted from zero: a fault in
        // the third playlist reads "cached playlist 2: ...".
        try {
            list.append(PlaylistSource::fromJson(element.toObject()));
        } catch (const FormatError& error) {
            throw FormatError(u"cached playlist %1: %2"_s.arg(QString::number(i), error.text()));
        }
    }
    return list;
}

} // namespace orvia
