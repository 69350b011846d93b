import QtQuick
import Orvia

// Opens the playlists screen (not the first-run one).
IconButton {
    objectName: "playlistsButton"
    iconName: "playlist_play"
    toolTipText: "Playlistler"
    // By address: a page made from a component of this screen would stop
    // working when the gate replaces this screen below it.
    onClicked: Navigation.push(Qt.resolvedUrl("PlaylistsScreen.qml"), { firstRun: false })
}
