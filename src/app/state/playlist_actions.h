#pragma once

#include "core/models.h"

#include <QDateTime>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;
class QJSEngine;

namespace orvia {

class AppState;

// What the playlist screens ask of the application state, in a form QML can
// call: each operation runs on by itself and reports its end to `done(error)`,
// where error is "" on success and otherwise the user-facing Turkish text (the
// operation's own fallback sentence when the error has no text of its own).
// Passwords and user names are passed as null or undefined when there is none.
// GUI thread only.
class PlaylistActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // No default for state: Qt 6.4 ignores create() of a default-constructible singleton.
    explicit PlaylistActions(AppState* state, QObject* parent = nullptr);

    static PlaylistActions* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // type is "m3u" or "xtream".
    Q_INVOKABLE void add(const QString& name, const QVariant& password, const QString& type,
        const QString& url, const QVariant& username, const QJSValue& done);
    Q_INVOKABLE void update(qint64 id, const QString& name, const QVariant& password, const QString& type,
        const QString& url, const QVariant& username, const QJSValue& done);
    Q_INVOKABLE void remove(qint64 id, const QJSValue& done);
    Q_INVOKABLE void select(qint64 id, const QJSValue& done);
    // done(error, result): error is always ""; result has ok (bool), ms (number
    // or null) and message (text or null).
    Q_INVOKABLE void testConnection(const QJSValue& done);

    // One playlist's fields by identifier, the password included (the list
    // model leaves it out): id, name, type, url, username and password, the
    // last two "" when there is none. Empty when no playlist has that id.
    Q_INVOKABLE QVariantMap playlist(qint64 id) const;

    // The trimmed text, with "http://" in front unless it starts with
    // "http://" or "https://" (compared case-sensitively).
    Q_INVOKABLE static QString normalizedAddress(const QString& text);
    // The host of a playlist address; "" when the address cannot be parsed.
    Q_INVOKABLE static QString hostOf(const QString& address);
    // The web panel page for adding playlists to this device; "—" stands in
    // for a missing code.
    Q_INVOKABLE static QString webPanelAddress(const QString& deviceCode);
    // The address without its scheme and without everything from the first "?" on.
    Q_INVOKABLE static QString shortAddress(const QString& address);
    // What the connection test row shows for a result of testConnection
    // obtained at `at`: text, and tone "reachable", "slow" or "failed".
    Q_INVOKABLE static QVariantMap connectionSummary(const QVariantMap& result, const QDateTime& at);
    // Puts the text on the system clipboard.
    Q_INVOKABLE static void copyText(const QString& text);

private:
    std::optional<PlaylistSource> find(qint64 id) const;

    QPointer<AppState> m_state;
};

} // namespace orvia
