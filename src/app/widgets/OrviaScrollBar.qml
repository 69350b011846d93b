pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic

// The scroll bar of the look: 6 points thick, radius 8, a white thumb at 18 % opacity.
ScrollBar {
    id: root

    padding: 2
    minimumSize: 0.08

    contentItem: Rectangle {
        implicitWidth: 6
        implicitHeight: 6
        radius: 8
        color: Qt.rgba(1, 1, 1, root.pressed ? 0.3 : 0.18)
        opacity: root.policy === ScrollBar.AlwaysOn || (root.active && root.size < 1.0) ? 1 : 0

        Behavior on opacity {
            NumberAnimation {
                duration: 200
            }
        }
    }

    background: null
}
