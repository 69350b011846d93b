pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// A round button with one icon and a tooltip naming it; a 3-point accent ring
// while it has keyboard focus.
ButtonBase {
    id: root

    property string iconName
    property string toolTipText
    property color iconColor: Theme.secondaryText
    property real iconSize: 24

    padding: 10
    Accessible.name: root.toolTipText

    contentItem: Item {
        implicitWidth: root.iconSize
        implicitHeight: root.iconSize

        Icon {
            anchors.centerIn: parent
            name: root.iconName
            size: root.iconSize
            color: root.iconColor
        }
    }

    background: Rectangle {
        objectName: "buttonBackground"
        implicitWidth: 44
        implicitHeight: 44
        radius: width / 2
        color: root.down ? Theme.raisedSurface : root.hovered ? Theme.hoverHighlight : "transparent"
        border.width: root.keyboardFocus ? 3 : 0
        border.color: Theme.accent
    }

    OrviaToolTip {
        text: root.toolTipText
        visible: root.hovered && root.toolTipText.length > 0
    }
}
