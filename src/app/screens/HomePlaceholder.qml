pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// Stands in for the home shell: the playlist names, the active one marked,
// and the number of channels of the active playlist.
PhasePlaceholder {
    id: root
    objectName: "homeScreen"

    Repeater {
        objectName: "playlistNames"
        model: AppState.playlists

        delegate: Text {
            id: playlistName

            required property string name
            required property bool active

            anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
            text: playlistName.name
            color: playlistName.active ? Theme.accent : Theme.primaryText
            font.pixelSize: 18
            font.weight: playlistName.active ? 700 : 400
        }
    }

    Text {
        objectName: "channelCount"
        width: parent.width
        text: AppState.channelCount + " kanal"
        color: Theme.secondaryText
        font.pixelSize: 16
        horizontalAlignment: Text.AlignHCenter
    }
}
