pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// The frame of the simple pages that stand in for the first-run playlists
// screen and the home shell until they exist: the brand mark on top and a
// centred column below it for the page's own content.
Rectangle {
    id: root

    default property alias content: column.data

    color: Theme.pageBackground

    Column {
        id: column
        anchors.centerIn: parent
        width: Math.min(root.width - 48, 560)
        spacing: 16

        BrandMark {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 26
        }
    }
}
