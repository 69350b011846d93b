/*
 * Translates between the API's JSON and the playlist structs. Reading gathers the problems of all
 * fields in one pass instead of stopping at the first, so a client can show them together. It runs
 * in two stages, first the type of each member and then its content, and the second stage skips
 * fields the first has already reported. Writing needs no checks and turns absent texts into null.
 */
#include "playlist_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

using namespace Qt::StringLiterals;

namespace orvia::companion {

namespace {

void addError(QJsonObject& errors, const QString& field, const QString& message)
{
    // A missing field gives an empty array here, so the first message needs no special case. The
    // array is a copy and has to be inserted back.
    QJsonArray messages = errors.value(field).toArray();
    messages.append(message);
    errors.insert(field, messages);
}

// A member that must be text when present; null and missing read as absent.
std::optional<std::string> optionalText(const QJsonObject& body, const QString& field, QJsonObject& errors)
{
    const QJsonValue value = body.value(field);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString()) {
        addError(errors, field, u"Bu alan metin olmalı."_s);
        return std::nullopt;
    }
    return value.toString().toStdString();
}

// Absent, empty and whitespace-only text all count as blank; the trimmed copy is used for this
// test alone.
bool isBlank(const std::optional<std::string>& text)
{
    return !text || QString::fromStdString(*text).trimmed().isEmpty();
}

// Absent text becomes null while empty text stays "", so the two remain distinct for the client.
QJsonValue jsonText(const std::optional<std::string>& text)
{
    return text ? QJsonValue(QString::fromStdString(*text)) : QJsonValue(QJsonValue::Null);
}

} // namespace

std::optional<QJsonObject> parseObject(const std::string& body)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(body), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

PlaylistInput readPlaylist(const QJsonObject& body)
{
    PlaylistInput input;
    QJsonObject& errors = input.errors;
    const auto name = optionalText(body, u"name"_s, errors);
    const auto type = optionalText(body, u"type"_s, errors);
    const auto url = optionalText(body, u"url"_s, errors);
    PlaylistFields& fields = input.fields;
    fields.username = optionalText(body, u"username"_s, errors);
    fields.password = optionalText(body, u"password"_s, errors);
    fields.epgUrl = optionalText(body, u"epg_url"_s, errors);

    // For {"name": 5} optionalText has already reported the wrong type and returned nothing.
    // Without the contains check isBlank would add a second message saying that the name is
    // missing.
    if (!errors.contains(u"name"_s) && isBlank(name))
        addError(errors, u"name"_s, u"Playlist adı gerekli."_s);
    if (!errors.contains(u"url"_s) && isBlank(url))
        addError(errors, u"url"_s, u"Playlist adresi gerekli."_s);
    // The comparison is exact, so "M3U" or " m3u" is refused.
    if (!errors.contains(u"type"_s) && (!type || (*type != "m3u" && *type != "xtream")))
        addError(errors, u"type"_s, u"Playlist türü m3u veya xtream olmalı."_s);
    // Only xtream requires credentials. For m3u they are still read and kept when sent, and a
    // value that is not text is an error for either type.
    if (type && *type == "xtream") {
        if (!errors.contains(u"username"_s) && isBlank(fields.username))
            addError(errors, u"username"_s, u"Xtream için kullanıcı adı gerekli."_s);
        if (!errors.contains(u"password"_s) && isBlank(fields.password))
            addError(errors, u"password"_s, u"Xtream için şifre gerekli."_s);
    }
    // Filled in even when there are errors, with empty text for what was absent, so a caller must
    // look at errors before using the fields.
    fields.name = name.value_or(std::string());
    fields.type = type.value_or(std::string());
    fields.url = url.value_or(std::string());
    return input;
}

QJsonObject playlistJson(const Playlist& playlist)
{
    return {
        { u"id"_s, qint64(playlist.id) },
        { u"name"_s, QString::fromStdString(playlist.fields.name) },
        { u"type"_s, QString::fromStdString(playlist.fields.type) },
        { u"url"_s, QString::fromStdString(playlist.fields.url) },
        { u"username"_s, jsonText(playlist.fields.username) },
        { u"password"_s, jsonText(playlist.fields.password) },
        { u"epg_url"_s, jsonText(playlist.fields.epgUrl) },
    };
}

} // namespace orvia::companion
