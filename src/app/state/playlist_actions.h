#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orvia {

// The texts the playlist screens derive from addresses and device codes, and
// the clipboard. Stateless; the flows that change playlists are PlaylistForm
// and PlaylistEntry. GUI thread only.
class PlaylistActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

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
    // Puts the text on the system clipboard.
    Q_INVOKABLE static void copyText(const QString& text);
};

} // namespace orvia
