pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// The filled button: accent background, ink-on-accent text, a white 3-point
// border while it has keyboard focus. While busy it shows a progress circle
// and cannot be pressed.
ButtonBase {
    id: root

    property string iconName
    property bool busy: false

    blocked: root.busy
    leftPadding: 20
    rightPadding: 20
    font.pixelSize: Theme.bodyLarge.pixelSize
    font.weight: 700

    contentItem: ButtonContent {
        text: root.text
        iconName: root.iconName
        busy: root.busy
        font: root.font
        color: Theme.inkOnAccent
    }

    background: Rectangle {
        objectName: "buttonBackground"
        implicitWidth: 48
        implicitHeight: 52
        radius: Theme.radiusControl
        // No hover tint: the accent fill stays the accent colour under the pointer.
        color: root.down ? Qt.darker(Theme.accent, 1.12) : Theme.accent
        border.width: root.keyboardFocus ? 3 : 0
        border.color: Theme.focusedFilledBorder
    }
}
