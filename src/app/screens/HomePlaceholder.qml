pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// Stands in for the home shell: the playlist names, the active one marked,
// the number of channels of the active playlist, the way to the playlists
// screen and the connection test.
PhasePlaceholder {
    id: root
    objectName: "homeScreen"

    Repeater {
        objectName: "playlistNames"
        model: AppState.playlists

        delegate: OrviaText {
            id: playlistName

            required property string name
            required property bool active

            anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
            width: Math.min(implicitWidth, parent ? parent.width : implicitWidth)
            text: playlistName.name
            color: playlistName.active ? Theme.accent : Theme.primaryText
            font.pixelSize: Theme.titleCard.pixelSize
            font.weight: playlistName.active ? 700 : 400
            elide: Text.ElideRight
        }
    }

    OrviaText {
        objectName: "channelCount"
        width: parent.width
        text: AppState.channelCount + " kanal"
        color: Theme.secondaryText
        font.pixelSize: Theme.bodyLarge.pixelSize
        horizontalAlignment: Text.AlignHCenter
    }

    OutlinedButton {
        objectName: "managePlaylistsButton"
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Playlistleri yönet"
        iconName: "playlist_play"
        // By address: a page made from a component of this screen would stop
        // working when the gate replaces this screen below it.
        onClicked: Navigation.push(Qt.resolvedUrl("PlaylistsScreen.qml"), {})
    }

    ConnectionTestTile {
        visible: AppState.hasActive
        width: parent.width
    }
}
