import QtQuick
import QtQuick.Layouts
import Orvia

// The narrow and medium layouts' header: the brand mark, the active
// playlist's name and the way to the playlists screen.
RowLayout {
    id: root

    spacing: 12

    BrandMark {
        size: 24
    }

    OrviaText {
        objectName: "playlistName"
        Layout.fillWidth: true
        text: AppState.activeName
        color: Theme.secondaryText
        font.pixelSize: Theme.bodyMedium.pixelSize
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    PlaylistsButton {}
}
