pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// A channel list whose tiles wear focus rings: white on the selected tile,
// accent on the others. The arrow keys move the current tile.
Rectangle {
    id: root
    objectName: "ringList"

    width: 400
    height: 400
    color: Theme.pageBackground

    ListView {
        id: list
        objectName: "channelList"
        anchors.fill: parent
        anchors.margins: 20
        spacing: 12
        activeFocusOnTab: true
        keyNavigationEnabled: true
        model: 4

        delegate: FocusRing {
            id: ring

            required property int index

            objectName: "ring" + ring.index
            width: ListView.view.width
            radius: 12
            color: ring.index === 0 ? "white" : Theme.accent

            ButtonBase {
                objectName: "tile" + ring.index
                implicitHeight: 60
                onClicked: list.currentIndex = ring.index
                background: Rectangle {
                    radius: 12
                    color: ring.index === 0 ? Theme.raisedSurface : Theme.cardSurface
                }
                contentItem: Text {
                    text: "Kanal " + (ring.index + 1)
                    color: Theme.primaryText
                    verticalAlignment: Text.AlignVCenter
                    leftPadding: 16
                }
            }
        }
    }
}
