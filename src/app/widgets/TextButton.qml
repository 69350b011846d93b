pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// The text button: accent text (error red when destructive) without a
// background, a 3-point accent border while it has keyboard focus.
ButtonBase {
    id: root

    property string iconName
    property bool destructive: false

    leftPadding: 14
    rightPadding: 14
    font.pixelSize: Theme.bodyRelaxed.pixelSize
    font.weight: 600

    contentItem: ButtonContent {
        text: root.text
        iconName: root.iconName
        font: root.font
        color: root.destructive ? Theme.error : Theme.accent
    }

    background: Rectangle {
        objectName: "buttonBackground"
        implicitWidth: 48
        implicitHeight: 44
        radius: Theme.radiusMedium
        color: root.down ? Theme.raisedSurface : root.hovered ? Theme.hoverHighlight : "transparent"
        border.width: root.keyboardFocus ? 3 : 0
        border.color: Theme.accent
    }
}
