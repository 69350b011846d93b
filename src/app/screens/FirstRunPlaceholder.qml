pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// Stands in for the first-run playlists screen: the device code and key with
// which a playlist can be added on the web panel.
PhasePlaceholder {
    id: root
    objectName: "firstRunScreen"

    Text {
        width: parent.width
        text: "Playlistini ekle"
        color: Theme.primaryText
        font.pixelSize: 22
        font.weight: 700
        horizontalAlignment: Text.AlignHCenter
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 32

        Column {
            spacing: 4
            Text {
                text: "CİHAZ ID"
                color: Theme.secondaryText
                font.pixelSize: 12
            }
            Text {
                objectName: "deviceCode"
                text: AppState.deviceCode.length > 0 ? AppState.deviceCode : "—"
                color: Theme.primaryText
                font.pixelSize: 24
                font.weight: 700
                font.family: "monospace"
            }
        }

        Column {
            spacing: 4
            Text {
                text: "ANAHTAR"
                color: Theme.secondaryText
                font.pixelSize: 12
            }
            Text {
                objectName: "deviceKey"
                text: AppState.deviceKey.length > 0 ? AppState.deviceKey : "—"
                color: Theme.accent
                font.pixelSize: 24
                font.weight: 700
                font.family: "monospace"
                font.letterSpacing: 2
            }
        }
    }
}
