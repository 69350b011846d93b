pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvia

// The filled button: accent background, ink-on-accent text, a white 3-point
// border while it has keyboard focus. Enter, Return and Space press it on
// key-down; the release does nothing.
Button {
    id: root

    leftPadding: 20
    rightPadding: 20
    font.pixelSize: 16
    font.weight: 700

    contentItem: Text {
        text: root.text
        font: root.font
        color: Theme.inkOnAccent
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitWidth: 48
        implicitHeight: 52
        radius: 14
        color: root.down ? Qt.darker(Theme.accent, 1.12) : Theme.accent
        border.width: root.visualFocus ? 3 : 0
        border.color: Theme.focusedFilledBorder
    }

    Keys.onPressed: (event) => {
        if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter && event.key !== Qt.Key_Space)
            return;
        event.accepted = true;
        if (!event.isAutoRepeat)
            root.clicked();
    }
}
