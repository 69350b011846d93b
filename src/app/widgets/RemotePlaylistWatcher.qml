import QtQuick
import Orvia

// Invisible. While it exists it has the companion service asked every 5
// seconds whether a playlist arrived (see RemotePlaylistPoll).
Item {
    id: root
    objectName: "remotePlaylistWatcher"

    readonly property RemotePlaylistPoll poll: remotePoll

    visible: false

    RemotePlaylistPoll {
        id: remotePoll
        state: AppState
    }
}
