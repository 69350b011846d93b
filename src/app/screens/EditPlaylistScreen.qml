pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvia

// "Playlisti düzenle": the playlist form for one existing playlist.
Rectangle {
    id: root
    objectName: "editPlaylistScreen"

    required property double playlistId

    color: Theme.pageBackground

    TopBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: "Playlisti düzenle"
        showBack: true
        onBackRequested: Navigation.close(root)
    }

    Flickable {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: form.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: OrviaScrollBar {}

        AddPlaylistForm {
            id: form
            x: (parent.width - width) / 2
            y: 16
            width: Math.min(560, root.width - 32)
            playlistId: root.playlistId
            onCloseRequested: Navigation.close(root)
        }
    }
}
