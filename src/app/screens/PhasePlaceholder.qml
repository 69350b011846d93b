pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// Stands in for the first-run playlists screen and the home shell until they exist.
Rectangle {
    id: root
    color: Theme.pageBackground

    BrandMark {
        anchors.centerIn: parent
        size: 26
    }
}
