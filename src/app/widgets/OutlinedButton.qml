pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// The outlined button: primary text on the page, a 1-point outline border,
// 3 points in accent while it has keyboard focus.
ButtonBase {
    id: root

    property string iconName

    leftPadding: 20
    rightPadding: 20
    font.pixelSize: Theme.bodyRelaxed.pixelSize
    font.weight: 600

    contentItem: ButtonContent {
        text: root.text
        iconName: root.iconName
        font: root.font
        color: Theme.primaryText
    }

    background: Rectangle {
        objectName: "buttonBackground"
        implicitWidth: 48
        implicitHeight: 52
        radius: Theme.radiusControl
        color: root.down ? Theme.raisedSurface : root.hovered ? Theme.hoverHighlight : "transparent"
        border.width: root.keyboardFocus ? 3 : 1
        border.color: root.keyboardFocus ? Theme.accent : Theme.outline
    }
}
