pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// A chip: card surface with a 1-point outline and fully rounded ends, label
// in 13 points weight 600, 8 points of inner space plus 8 around the label. The selected chip is accent with ink-on-accent
// text. Keyboard focus gives a 3-point border, accent (white on a selected chip).
ButtonBase {
    id: root

    property string iconName
    property bool selected: false

    leftPadding: 16
    rightPadding: 16
    Accessible.checkable: true
    Accessible.checked: root.selected
    font.pixelSize: Theme.caption.pixelSize
    font.weight: 600

    contentItem: ButtonContent {
        text: root.text
        iconName: root.iconName
        font: root.font
        color: root.selected ? Theme.inkOnAccent : Theme.primaryText
    }

    background: Rectangle {
        objectName: "chipBackground"
        implicitWidth: 32
        implicitHeight: 34
        radius: height / 2
        color: root.selected ? Theme.accent : root.down ? Theme.raisedSurface : Theme.cardSurface
        border.width: root.keyboardFocus ? 3 : 1
        border.color: root.keyboardFocus ? (root.selected ? Theme.focusedFilledBorder : Theme.accent) : root.selected ? Theme.accent : Theme.outline

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: root.hovered && !root.selected ? Theme.hoverHighlight : "transparent"
        }
    }
}
