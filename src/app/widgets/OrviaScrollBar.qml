pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvia

// The scroll bar of the look: 6 points thick, radius 8, a white thumb at 18 % opacity.
ScrollBar {
    id: root

    padding: 2
    minimumSize: 0.08

    contentItem: Rectangle {
        implicitWidth: 6
        implicitHeight: 6
        radius: Theme.radiusSmall
        color: root.pressed ? Theme.scrollThumbPressed : Theme.scrollThumb
        opacity: root.policy === ScrollBar.AlwaysOn || (root.active && root.size < 1.0) ? 1 : 0

        Behavior on opacity {
            NumberAnimation {
                duration: 200
            }
        }
    }

    background: null
}
