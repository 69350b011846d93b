import QtQuick
import Orvia

// Invisible. While it exists it asks the companion service every 5 seconds
// whether a playlist arrived (added on the web panel from another device);
// the phase change that follows takes the first-run screen away.
Item {
    id: root
    objectName: "remotePlaylistWatcher"

    readonly property int interval: 5000

    visible: false

    Timer {
        objectName: "remotePlaylistTimer"
        interval: root.interval
        repeat: true
        running: true
        // The check runs on by itself and swallows its own errors.
        onTriggered: AppState.startRemotePlaylistCheck()
    }
}
